#include "render/layer_texels.hpp"

#include <cstddef>

namespace nook {

namespace {
bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }
}  // namespace

LayerTexels layerTexels(int width, int height, const std::vector<std::uint8_t>& rgba) {
  const int sx = powerOfTwo(width) ? 3 : 1, sy = powerOfTwo(height) ? 3 : 1;
  LayerTexels out{width * sx, height * sy, {}};
  if (sx == 1 && sy == 1) {
    out.rgba = rgba;
    return out;
  }
  out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const std::size_t from = (std::size_t(y / sy) * std::size_t(width) + std::size_t(x / sx)) * 4;
      const std::size_t to = (std::size_t(y) * std::size_t(out.width) + std::size_t(x)) * 4;
      for (int c = 0; c < 4; ++c) out.rgba[to + c] = rgba[from + c];
    }
  return out;
}

}  // namespace nook
