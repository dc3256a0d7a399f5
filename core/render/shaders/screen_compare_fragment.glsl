// Whether the palette pass changed the screen: one fragment walks the rects just drawn and
// compares the fresh texels with the kept ones, 1 when any differs, 0 when none does.
uniform sampler2D uFresh;
uniform sampler2D uKept;
uniform ivec4 uRects[5];  // x0, y0, x1, y1
uniform int uRectCount;

out vec4 fragColor;

void main() {
  for (int r = 0; r < uRectCount; ++r) {
    ivec4 b = uRects[r];
    for (int y = b.y; y < b.w; ++y)
      for (int x = b.x; x < b.z; ++x)
        if (texelFetch(uFresh, ivec2(x, y), 0) != texelFetch(uKept, ivec2(x, y), 0)) {
          fragColor = vec4(1.0);
          return;
        }
  }
  fragColor = vec4(0.0);
}
