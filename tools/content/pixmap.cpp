/*
 * Draws into index maps and encodes them as PNG. Three arrays of equal size hold a texel's index,
 * window id and cover, and set, setWindow and clear write all three together, so they never
 * disagree. The other drawing calls end in those three, which ignore texels outside the map;
 * shapes may therefore hang over the edge.
 */
#include "pixmap.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "base/error.hpp"

namespace nook::content {

std::uint8_t Colours::operator()(const std::string& name) const {
  const auto it = byName_.find(name);
  if (it == byName_.end()) throw Error("colour " + name + " is not in the palette");
  return it->second;
}

// window_ and cover_ take their size from index_, which works because index_ is declared before
// them.
IndexMap::IndexMap(int width, int height, std::uint8_t fill)
    : width_(width),
      height_(height),
      index_(std::size_t(width) * std::size_t(height), fill),
      window_(index_.size(), 0),
      cover_(index_.size(), 255) {
  if (width < 1 || height < 1) throw Error("an index map needs at least one texel each way");
}

void IndexMap::set(int x, int y, std::uint8_t index) {
  if (!inside(x, y)) return;
  index_[at(x, y)] = index;
  window_[at(x, y)] = 0;
  cover_[at(x, y)] = 255;
}

void IndexMap::setWindow(int x, int y, std::uint8_t index, std::uint8_t id) {
  if (!inside(x, y)) return;
  index_[at(x, y)] = index;
  window_[at(x, y)] = id;
  cover_[at(x, y)] = 255;
}

void IndexMap::clear(int x, int y) {
  if (!inside(x, y)) return;
  // Index and window id go back to 0 too, so that two maps which look the same also compare equal,
  // whatever was drawn before the clearing.
  index_[at(x, y)] = 0;
  window_[at(x, y)] = 0;
  cover_[at(x, y)] = 0;
}

void IndexMap::rect(int x0, int y0, int x1, int y1, std::uint8_t index) {
  for (int y = std::max(0, y0); y < std::min(height_, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width_, x1); ++x) set(x, y, index);
}

void IndexMap::clearRect(int x0, int y0, int x1, int y1) {
  for (int y = std::max(0, y0); y < std::min(height_, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width_, x1); ++x) clear(x, y);
}

void IndexMap::frame(int x0, int y0, int x1, int y1, std::uint8_t index) {
  hline(x0, x1, y0, index);
  hline(x0, x1, y1 - 1, index);
  vline(x0, y0, y1, index);
  vline(x1 - 1, y0, y1, index);
}

void IndexMap::ellipse(double cx, double cy, double rx, double ry, std::uint8_t index) {
  for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
    for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
      // Measured from the texel's centre: with cx 2 and rx 1.5, on the middle row, texels 0 to 3
      // lie at most 1.5 away and are set, while 4 is 2.5 away.
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1) set(x, y, index);
    }
}

void IndexMap::line(int x0, int y0, int x1, int y1, std::uint8_t index) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (true) {
    set(x0, y0, index);
    if (x0 == x1 && y0 == y1) break;
    // Taken once for both tests, as the first step changes err. From (0, 0) to (3, 1) this sets
    // (0, 0), (1, 0), (2, 1) and (3, 1).
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void IndexMap::paste(const IndexMap& other, int x, int y) {
  for (int j = 0; j < other.height(); ++j)
    for (int i = 0; i < other.width(); ++i) {
      if (!other.covered(i, j) || !inside(x + i, y + j)) continue;
      // set would reset the window id to 0, so lit texels go through setWindow to keep theirs.
      if (other.window(i, j)) setWindow(x + i, y + j, other.index(i, j), other.window(i, j));
      else set(x + i, y + j, other.index(i, j));
    }
}

std::vector<std::uint8_t> IndexMap::png() const {
  std::vector<std::uint8_t> rgba(index_.size() * 4);
  for (std::size_t i = 0; i < index_.size(); ++i) {
    rgba[i * 4] = cover_[i] ? index_[i] : 0;
    rgba[i * 4 + 1] = cover_[i] ? window_[i] : 0;
    rgba[i * 4 + 2] = 0;
    rgba[i * 4 + 3] = cover_[i];
  }
  std::vector<std::uint8_t> out;
  // Captures nothing, so that it converts to the C callback; the vector arrives through context.
  // It appends, so the bytes may come in one piece or several.
  auto sink = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
  };
  if (!stbi_write_png_to_func(sink, &out, width_, height_, 4, rgba.data(), width_ * 4))
    throw Error("an index map could not be written as PNG");
  return out;
}

}  // namespace nook::content
