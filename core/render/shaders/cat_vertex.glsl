// The cat's ellipsoids and ear triangles, every body part one instance of the shared mesh: world
// position and normal, the untransformed position that the colouring reads, the corner weights of
// a triangle, the world direction of the first axis (the way a part faces), and the part's own
// values passed on unchanged.
in vec3 position;
in vec3 normal;
in vec2 uv;
in vec3 bary;
in mat4 instanceMatrix;  // the part's placement
layout(location = 9) in mat3 aNormalWorld;
layout(location = 12) in vec4 aPart;  // part number, eye openness, mouth openness, place along the tail
layout(location = 13) in vec3 aFront;

uniform mat4 viewMatrix;
uniform mat4 projectionMatrix;

out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vBary;
out vec3 vForward;
out vec2 vUv;
flat out vec4 vPart;
flat out vec3 vFront;

void main() {
  vec4 world = instanceMatrix * vec4(position, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(aNormalWorld * normal);
  vLocal = position;
  vBary = bary;
  vUv = uv;
  vForward = normalize(mat3(instanceMatrix) * vec3(1.0, 0.0, 0.0));
  vPart = aPart;
  vFront = aFront;
  gl_Position = projectionMatrix * viewMatrix * world;
}
