// The palette pass: each G-buffer texel becomes one colour of the colour table, choosing among
// four light levels with 4 × 4 ordered dithering at the seams, then shadow blobs, darkness and fog.
uniform sampler2D uGbuffer;
uniform sampler2D uLut;
uniform vec2 uResolution;
uniform float uBases;
uniform float uEdge;
uniform float uSoft;
uniform float uDeep;
uniform float uDeepBelow;
uniform float uFog;
uniform float uFogIndex;

out vec4 fragColor;

float snapped(float x) {
  if (x < 0.250) return 0.0;
  if (x > 0.750) return 1.0;
  return x;
}

void main() {
  ivec2 px = ivec2(gl_FragCoord.xy);
  vec4 g = texelFetch(uGbuffer, px, 0);
  float index = floor(g.r * 255.0 + 0.5);
  int x = px.x;
  int y = int(uResolution.y) - 1 - px.y;  // rows counted from the top
  float threshold = float(bayer4(x, y));

  float light = clamp(g.g * 4.0, 0.0, 3.0);
  float band = floor(light);
  float edge = snapped(clamp((light - band - 0.5) * uEdge + 0.5, 0.0, 1.0));
  float level = min(3.0, edge * 16.0 > threshold ? band + 1.0 : band);

  if (g.b < 1.0 && (g.b < uSoft || ((1.0 - g.b) / (1.0 - uSoft)) * 16.0 > threshold)) level = max(0.0, level - 1.0);

  float deep = (uDeepBelow - light) / uDeepBelow;
  if (deep > 0.250 && deep * 16.0 > threshold) index = uDeep;

  float haze = snapped(smoothstep(0.010, 0.200, g.a) * uFog);
  if (haze * 16.0 > threshold + 0.5) index = uFogIndex;

  fragColor = texelFetch(uLut, ivec2(int(index), int(level)), 0);
}
