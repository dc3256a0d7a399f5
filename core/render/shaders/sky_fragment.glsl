// The sky into the G-buffer: five bands by elevation with dithered edges, the glow around a low
// sun, stars, the moon with its phase, the sun's disc, and one of four kinds of cloud over it all.
// Every result is one palette index at full light; the distance lets fog cover the horizon.
in vec3 vWorld;

uniform vec3 cameraPosition;
uniform float uTop;
uniform float uHigh;
uniform float uMid;
uniform float uHaze;
uniform float uLow;
uniform float uSun;
uniform float uMoon;
uniform float uStar;
uniform float uCloud;
uniform float uCloudShade;
uniform float uCloudDark;
uniform vec3 uSunDir;
uniform vec3 uMoonDir;
uniform float uMoonLit;
uniform float uStars;
uniform float uCover;
uniform float uCloudType;
uniform vec2 uCloudOffset;

out vec4 fragColor;

const float DEG = 57.29577951308232;

// Lattice values from integer mixing: the sine of large arguments, the usual shader hash, comes
// out differently on different GPUs, and this must be the same picture everywhere.
uint mixBits(uint h) {
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

float unitOf(uint h) { return float(h >> 8) / 16777216.0; }

float starHash(ivec3 c) { return unitOf(mixBits(uint(c.x) + mixBits(uint(c.y) + mixBits(uint(c.z) + 0x2545f491u)))); }

float vhash(vec2 a) { return unitOf(mixBits(uint(a.x) + mixBits(uint(a.y) + 0x9e3779b9u))); }

// Value noise on the integer lattice, repeating every `period` lattice steps.
float vnoise(vec2 p, float period) {
  vec2 i = floor(p);
  vec2 f = p - i;
  vec2 w = f * f * (3.0 - 2.0 * f);
  vec2 a = mod(i, period);
  vec2 b = mod(i + 1.0, period);
  float v00 = vhash(a);
  float v10 = vhash(vec2(b.x, a.y));
  float v01 = vhash(vec2(a.x, b.y));
  float v11 = vhash(b);
  return mix(mix(v00, v10, w.x), mix(v01, v11, w.x), w.y);
}

float fbm(vec2 p) {
  float sum = 0.0;
  float amplitude = 0.5;
  float period = 256.0;
  for (int octave = 0; octave < 5; ++octave) {
    sum += amplitude * vnoise(p, period);
    p = p * 2.0 + vec2(5.2, 1.3);
    period *= 2.0;
    amplitude *= 0.5;
  }
  return sum;
}

float angleTo(vec3 v, vec3 dir) { return acos(clamp(dot(v, dir), -1.0, 1.0)) * DEG; }

// The cloud colour at view direction v, or a negative number for open sky.
float cloudPaint(vec3 v, float T) {
  if (v.y < 0.012 || uCover < 0.01) return -1.0;  // the dome's kNoCover
  float tau = mix(0.78, 0.18, uCover) + (T - 0.5) * 0.06;
  int kind = int(uCloudType + 0.5);
  float height = kind == 0 ? 3500.0 : kind == 1 ? 1800.0 : kind == 2 ? 9000.0 : 2200.0;
  vec2 q = v.xz / v.y * height + uCloudOffset;
  if (kind == 0) {
    float n = fbm(q / 900.0);
    if (n < tau) return -1.0;
    return n > tau + 0.09 ? uCloud : uCloudShade;
  }
  if (kind == 1) {
    float n = fbm(q / 2600.0);
    if (n < tau - 0.08) return -1.0;
    return n > tau + 0.22 ? uCloudDark : uCloudShade;
  }
  if (kind == 2) {
    float n = fbm(vec2(q.x / 5000.0, q.y / 555.6));
    return n > tau + 0.05 ? uCloud : -1.0;
  }
  float n = fbm(q / 1500.0);
  if (n < tau - 0.12) return -1.0;
  return n > tau + 0.18 ? uCloudShade : uCloudDark;
}

void main() {
  vec3 v = normalize(vWorld - cameraPosition);
  ivec2 px = ivec2(gl_FragCoord.xy);  // rows counted from the bottom
  float T = (float(bayer4(px.x, px.y)) + 0.5) / 16.0;

  float E = asin(clamp(v.y, -1.0, 1.0)) * DEG;
  float sunAltitude = asin(clamp(uSunDir.y, -1.0, 1.0)) * DEG;
  float moonAltitude = asin(clamp(uMoonDir.y, -1.0, 1.0)) * DEG;
  float e = E + (T - 0.5) * 1.5;

  float colour = e > 38.0 ? uTop : e > 24.0 ? uHigh : e > 14.0 ? uMid : e > 6.0 ? uHaze : uLow;

  float sigma = angleTo(v, uSunDir);
  if (sunAltitude > -6.0 && sunAltitude < 15.0 && sigma + (T - 0.5) * 1.5 < 32.0 && E < 25.0) colour = uLow;

  if (uStars > 0.5 && E > 4.0 && starHash(ivec3(floor(v * 90.0))) > 0.993) colour = uStar;

  if (moonAltitude > -1.0 && angleTo(v, uMoonDir) < 2.80) {
    vec3 up = abs(uMoonDir.y) > 0.99 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
    vec3 right = normalize(cross(uMoonDir, up));
    vec3 top = cross(right, uMoonDir);
    float r = sin(2.80 / DEG);
    vec2 p = vec2(dot(v, right), dot(v, top)) / r;
    vec2 s = vec2(dot(uSunDir, right), dot(uSunDir, top));
    s = length(s) < 0.0001 ? vec2(1.0, 0.0) : normalize(s);
    float x = dot(p, s);
    float y = dot(p, vec2(-s.y, s.x));
    colour = x > (1.0 - 2.0 * uMoonLit) * sqrt(max(0.0, 1.0 - y * y)) ? uMoon : uTop;
  }

  if (sunAltitude > -1.5 && sigma < 3.20) colour = uSun;

  float cloud = cloudPaint(v, T);
  if (cloud >= 0.0) colour = cloud;

  fragColor = vec4(colour, 0.75, 1.0, mix(0.200, 0.010, clamp(E / 50.0, 0.0, 1.0)));
}
