// The lighting block: ambient light, the shade box's occlusion, three lamps with cube-map
// shadows and the sun with its map, and the G-buffer texel that carries the result.
uniform vec3 cameraPosition;
uniform float uAmbient;
uniform float uWrap;
uniform float uBlocked;
uniform float uNormalBias;
uniform float uLampFar;
uniform float uLampEpsilon;
uniform vec3 uLamps[3];
uniform float uLampOn[3];
uniform float uLampPower[3];
uniform float uLampReach[3];
uniform samplerCube uLampShadow0;
uniform samplerCube uLampShadow1;
uniform samplerCube uLampShadow2;
uniform float uSunPower;
uniform vec3 uSunDir;
uniform mat4 uSunMatrix;
uniform float uSunBias;
uniform sampler2D uSunShadow;
uniform float uShadeOn;
uniform vec3 uShadeMin;
uniform vec3 uShadeMax;
uniform vec3 uShadeInto;
uniform float uShadeFrom;
uniform float uShadeDepth;
uniform float uShadeLip;

float occlusion(vec3 p) {
  if (uShadeOn < 0.5) return 1.0;
  if (any(lessThan(p, uShadeMin)) || any(greaterThan(p, uShadeMax))) return 1.0;
  float depth = dot(p, uShadeInto) - uShadeFrom;
  if (depth < 0.0) return mix(0.550, 1.0, -depth / uShadeLip);
  return mix(0.550, 0.040, smoothstep(0.0, uShadeDepth, depth));
}

float lampTerm(int i, samplerCube map, vec3 p, vec3 n) {
  if (uLampOn[i] < 0.5) return 0.0;
  vec3 v = uLamps[i] - p;
  float d = length(v);
  float facing = max(0.0, uWrap + (1.0 - uWrap) * dot(n, v / d));
  float k = d / uLampReach[i];
  float fall = 1.0 / (1.0 + k * k);
  vec3 dir = p + n * uNormalBias - uLamps[i];
  float stored = unpackRGToDepth(texture(map, dir).rg) * uLampFar;
  float shadow = length(dir) > stored + uLampEpsilon ? uBlocked : 1.0;
  return uLampPower[i] * fall * facing * shadow;
}

float lampsTerm(vec3 p, vec3 n) {
  return lampTerm(0, uLampShadow0, p, n) + lampTerm(1, uLampShadow1, p, n) + lampTerm(2, uLampShadow2, p, n);
}

float sunTerm(vec3 p, vec3 n) {
  float facing = dot(n, uSunDir);
  if (facing <= 0.0 || uSunPower <= 0.0) return 0.0;
  vec4 clip = uSunMatrix * vec4(p + n * uNormalBias, 1.0);
  vec3 ndc = clip.xyz / clip.w;
  vec2 uv = ndc.xy * 0.5 + 0.5;
  if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) return 0.0;
  float depth = ndc.z * 0.5 + 0.5;
  float stored = unpackRGToDepth(texture(uSunShadow, uv).rg);
  if (depth > stored + uSunBias) return 0.0;
  return uSunPower * facing;
}

vec4 gbuffer(float index, vec3 p, vec3 n, float blob) {
  float light = (uAmbient + lampsTerm(p, n) + sunTerm(p, n)) * occlusion(p);
  return vec4(index, clamp(light, 0.0, 3.999) / 4.0, blob, clamp(distance(p, cameraPosition) / 5000.0, 0.0, 1.0));
}
