out vec4 fragColor;

void main() {
  fragColor = packDepthToRGBA(clamp(gl_FragCoord.z, 0.0, 0.9999));
}
