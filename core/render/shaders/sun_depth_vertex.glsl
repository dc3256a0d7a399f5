// Depth along the sun's rays, for the sun map. Leaf clusters pass their seed on, so that those the
// season has thinned away cast no shadow either.
in vec3 position;
in float aSeed;
uniform mat4 modelViewMatrix;
uniform mat4 projectionMatrix;

out float vSeed;

void main() {
  vSeed = aSeed;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
}
