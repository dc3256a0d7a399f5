#include "content/png.hpp"

#include <limits>
#include <string>

#include "base/error.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace nook {

Image decodePng(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw Error("image is too large");
  // stb_image keeps the stored sample values: it applies no gamma or colour profile, and it only
  // un-premultiplies for the iPhone variant of PNG when asked to, which we never do.
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) throw Error(std::string("image could not be decoded: ") + stbi_failure_reason());
  Image image{w, h, std::vector<std::uint8_t>(pixels, pixels + static_cast<std::size_t>(w) * h * 4)};
  stbi_image_free(pixels);
  return image;
}

}  // namespace nook
