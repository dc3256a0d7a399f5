// The cat's ellipsoids and ear triangles: world position and normal, the untransformed position
// that the colouring reads, the corner weights of a triangle and the world direction of the first
// axis (the way a part faces).
in vec3 position;
in vec3 normal;
in vec2 uv;
in vec3 bary;

uniform mat4 modelMatrix;
uniform mat4 viewMatrix;
uniform mat4 projectionMatrix;
uniform mat3 uNormalWorld;

out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vBary;
out vec3 vForward;
out vec2 vUv;

void main() {
  vec4 world = modelMatrix * vec4(position, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(uNormalWorld * normal);
  vLocal = position;
  vBary = bary;
  vUv = uv;
  vForward = normalize(mat3(modelMatrix) * vec3(1.0, 0.0, 0.0));
  gl_Position = projectionMatrix * viewMatrix * world;
}
