// Shared by every program: the depth packing that the lamp and sun depth programs write and the
// lighting block reads. A depth in [0, 1) goes into two 8-bit channels as a 16-bit step, the
// coarser byte in red: finer steps than the shadows' own biases need, at half the memory of four.
vec2 packDepthToRG(const in float v) {
  float steps = floor(v * 65535.0);
  float coarse = floor(steps / 256.0);
  return vec2(coarse, steps - coarse * 256.0) / 255.0;
}

float unpackRGToDepth(const in vec2 v) {
  vec2 bytes = floor(v * 255.0 + 0.5);
  return (bytes.x * 256.0 + bytes.y) / 65535.0;
}
