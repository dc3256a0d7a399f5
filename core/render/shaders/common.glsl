// Shared by every program: the depth packing that the lamp and sun depth programs write and the
// lighting block reads. A depth in [0, 1) goes into four 8-bit channels, the coarsest in alpha.
const float PackUpscale = 256. / 255.;
const float UnpackDownscale = 255. / 256.;
const vec3 PackFactors = vec3(256. * 256. * 256., 256. * 256., 256.);
const vec4 UnpackFactors = UnpackDownscale / vec4(PackFactors, 1.);
const float ShiftRight8 = 1. / 256.;

vec4 packDepthToRGBA(const in float v) {
  vec4 r = vec4(fract(v * PackFactors), v);
  r.yzw -= r.xyz * ShiftRight8;
  return r * PackUpscale;
}

float unpackRGBAToDepth(const in vec4 v) {
  return dot(v, UnpackFactors);
}
