in float vSeed;
uniform float uDensity;

out vec4 fragColor;

void main() {
  if (vSeed > uDensity) discard;
  fragColor = vec4(packDepthToRG(clamp(gl_FragCoord.z, 0.0, 0.9999)), 0.0, 1.0);
}
