// A palette index at the brightest level, outside every blob, at the greatest distance.
uniform float uIndex;
out vec4 fragColor;

void main() {
  fragColor = vec4(uIndex, 0.75, 1.0, 1.0);
}
