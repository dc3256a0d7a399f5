#pragma once
// PNG decoding for textures: 8-bit RGBA exactly as stored, no premultiplied alpha and no colour
// conversion, because textures are index maps, not pictures.
#include <cstdint>
#include <span>
#include <vector>

namespace nook {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, rows from the top
};

// Throws nook::Error with the decoder's reason when the bytes are not a PNG image.
Image decodePng(std::span<const std::uint8_t> bytes);

}  // namespace nook
