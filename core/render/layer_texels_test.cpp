// Layer textures are uploaded with no side a power of two, and nearest sampling of the upload
// gives the original's texel at every coordinate.
#include "render/layer_texels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace nook {
namespace {

std::vector<std::uint8_t> numbered(int width, int height) {
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {std::uint8_t(i), std::uint8_t(i >> 8), 7, 255});
  return rgba;
}

// The texel nearest sampling with clamped coordinates reads at (u, v), rows from the top.
std::uint32_t sample(const std::vector<std::uint8_t>& rgba, int width, int height, float u, float v) {
  const int x = std::clamp(int(std::floor(u * float(width))), 0, width - 1);
  const int y = std::clamp(int(std::floor(v * float(height))), 0, height - 1);
  const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
  return rgba[at] | rgba[at + 1] << 8 | rgba[at + 2] << 16 | std::uint32_t(rgba[at + 3]) << 24;
}

TEST(LayerTexels, SidesThatArePowersOfTwoAreStretchedAndSampleAsBefore) {
  struct Case {
    int width, height, stretchedWidth, stretchedHeight;
  };
  for (const Case c : {Case{1, 1, 3, 3}, Case{16, 16, 48, 48}, Case{128, 160, 384, 160}, Case{10, 64, 10, 192},
                       Case{35, 69, 35, 69}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const auto rgba = numbered(c.width, c.height);
    const LayerTexels t = layerTexels(c.width, c.height, rgba);
    EXPECT_EQ(t.width, c.stretchedWidth);
    EXPECT_EQ(t.height, c.stretchedHeight);
    ASSERT_EQ(t.rgba.size(), std::size_t(t.width) * std::size_t(t.height) * 4);
    // Texel centres, texel edges, the ends and beyond them, on a grid finer than either size.
    for (int i = -4; i <= 4 * 384 + 4; ++i)
      for (const float v : {-0.5f, 0.0f, 0.3f, 0.5f, 0.999f, 1.0f, 1.5f}) {
        const float u = float(i) / (4 * 384);
        ASSERT_EQ(sample(t.rgba, t.width, t.height, u, v), sample(rgba, c.width, c.height, u, v)) << u << ", " << v;
      }
  }
}

}  // namespace
}  // namespace nook
