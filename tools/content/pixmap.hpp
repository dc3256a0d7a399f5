#pragma once
// Index maps: the textures of the room and the world, written as PNG. Every texel holds a palette
// index (red), a window id (green, 0 on ordinary texels) and whether it is covered (alpha 255)
// or see-through (alpha 0). Drawing helpers work in whole texels so that the same calls always
// give the same bytes.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nook::content {

// Palette indices by colour name, read from the palette the bundle carries.
class Colours {
 public:
  explicit Colours(std::map<std::string, std::uint8_t> byName) : byName_(std::move(byName)) {}
  // Throws nook::Error for a name the palette does not have.
  std::uint8_t operator()(const std::string& name) const;
  std::size_t count() const { return byName_.size(); }

 private:
  std::map<std::string, std::uint8_t> byName_;
};

class IndexMap {
 public:
  IndexMap() = default;
  // A map of width × height texels, all covered with `fill`.
  IndexMap(int width, int height, std::uint8_t fill);

  int width() const { return width_; }
  int height() const { return height_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  std::uint8_t index(int x, int y) const { return index_[at(x, y)]; }
  std::uint8_t window(int x, int y) const { return window_[at(x, y)]; }
  bool covered(int x, int y) const { return cover_[at(x, y)] != 0; }

  // Writes a covered texel (window id 0); outside the map nothing happens.
  void set(int x, int y, std::uint8_t index);
  // A texel of a lit window: the index and the window's id.
  void setWindow(int x, int y, std::uint8_t index, std::uint8_t id);
  // Makes a texel see-through.
  void clear(int x, int y);

  // [x0, x1) × [y0, y1), clipped to the map.
  void rect(int x0, int y0, int x1, int y1, std::uint8_t index);
  void clearRect(int x0, int y0, int x1, int y1);
  void hline(int x0, int x1, int y, std::uint8_t index) { rect(x0, y, x1, y + 1, index); }
  void vline(int x, int y0, int y1, std::uint8_t index) { rect(x, y0, x + 1, y1, index); }
  // Outline of [x0, x1) × [y0, y1).
  void frame(int x0, int y0, int x1, int y1, std::uint8_t index);
  // Texels whose centre lies within the ellipse of centre (cx, cy) and radii (rx, ry), in texels.
  void ellipse(double cx, double cy, double rx, double ry, std::uint8_t index);
  // A line of whole texels from (x0, y0) to (x1, y1), both ends included.
  void line(int x0, int y0, int x1, int y1, std::uint8_t index);
  // Copies every covered texel of `other` with its top-left corner at (x, y).
  void paste(const IndexMap& other, int x, int y);

  // 8-bit RGBA PNG bytes: red the index, green the window id, blue 0, alpha 0 or 255.
  std::vector<std::uint8_t> png() const;

  bool operator==(const IndexMap&) const = default;

 private:
  std::size_t at(int x, int y) const { return std::size_t(y) * std::size_t(width_) + std::size_t(x); }
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> index_, window_, cover_;
};

}  // namespace nook::content
