#pragma once
// The texels a layer texture is uploaded with. Software rasterisers compile a program variant
// for every combination of power-of-two and other sides among the textures it samples, at the
// first draw that binds it, each taking about a tenth of a second; the room's textures come in
// all four combinations. A side that is a power of two (1 included) is stretched to three times
// its length, each texel repeated, so every layer texture has sides that are not. Nearest
// sampling with clamped coordinates then picks the same texel at every coordinate: texel
// floor(3·u·n) / 3 of the stretched row is texel floor(u·n) of the original.
#include <cstdint>
#include <vector>

namespace nook {

struct LayerTexels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, rows from the top
};

// `rgba` holds width * height texels; sides already not powers of two are kept.
LayerTexels layerTexels(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace nook
