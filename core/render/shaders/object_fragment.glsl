// Room and world parts into the G-buffer: the layer stack, the window rule and the two blobs.
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in float vSeed;

uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform float uLayerCount;
uniform float uDensity;
uniform float uBlobOn;
uniform vec3 uBlobCenter;
uniform vec3 uBlobDir;
uniform vec3 uBlobSide;
uniform float uBlobA;
uniform float uBlobB;
uniform float uBlobBand;
uniform float uPlayerOn;
uniform vec3 uPlayerCenter;
uniform vec3 uPlayerDir;
uniform vec3 uPlayerSide;
uniform float uPlayerA;
uniform float uPlayerB;
uniform float uLitWindow;
uniform float uGlassIndex;
uniform float uWindowLights[16];  // which windows are lit: bit id % 16 of word id / 16

out vec4 fragColor;

bool windowLit(float g) {
  int id = int(floor(g * 255.0 + 0.5));
  return mod(floor(uWindowLights[id / 16] / exp2(float(id % 16))), 2.0) > 0.5;
}

float blobFactor(float on, vec3 center, vec3 dir, vec3 side, float a, float b, float band, vec3 p) {
  if (on < 0.5 || abs(p.y - center.y) > band) return 1.0;
  vec3 rel = p - center;
  return min(1.0, length(vec2(dot(rel, dir) / a, dot(rel, side) / b)));
}

void main() {
  if (vSeed > uDensity) discard;
  vec4 texel;
  if (uLayerCount > 2.0 && (texel = texture(uLayer2, vUv)).a > 0.5) {
  } else if (uLayerCount > 1.0 && (texel = texture(uLayer1, vUv)).a > 0.5) {
  } else if ((texel = texture(uLayer0, vUv)).a > 0.5) {
  } else {
    discard;
  }
  vec3 n = normalize(vNormal);
  if (dot(n, cameraPosition - vWorld) < 0.0) n = -n;
  float paint = texel.r;
  if (texel.g > 0.0 && abs(paint * 255.0 - uLitWindow) < 0.5 && !windowLit(texel.g)) paint = uGlassIndex / 255.0;
  float blob = min(blobFactor(uBlobOn, uBlobCenter, uBlobDir, uBlobSide, uBlobA, uBlobB, uBlobBand, vWorld),
                   blobFactor(uPlayerOn, uPlayerCenter, uPlayerDir, uPlayerSide, uPlayerA, uPlayerB, 3.000, vWorld));
  fragColor = gbuffer(paint, vWorld, n, blob);
}
