#pragma once
// The pixels of the G-buffer a frame draws again: the whole image, or a few rectangles around
// what changed since the frame before (the cat, its blob, swaying or ticking parts, falling
// leaves, the view through the window). The G-buffer keeps its pixels between frames, and
// drawing the same things again would give the same pixels everywhere else.
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "render/view_culling.hpp"

namespace nook {

bool overlaps(const PixelRect& a, const PixelRect& b);
PixelRect intersection(const PixelRect& a, const PixelRect& b);

class FrameDamage {
 public:
  static constexpr std::size_t kMaxRects = 4;
  // Beyond this share of the image, one pass over everything costs less than a pass per rect.
  static constexpr double kWholeShare = 0.6;

  // A new frame over `image` with nothing damaged yet.
  void begin(ImageSize image);
  void wholeImage() { whole_ = true; }
  // Pixels that change; none when they cannot be bounded, which damages the whole image.
  void add(const std::optional<PixelRect>& rect);
  // Once everything is added: the whole image when the rects cover most of it.
  void settle();

  bool whole() const { return whole_; }
  // The share of the image the frame draws: 1 when whole.
  double share() const;
  bool none() const { return !whole_ && count_ == 0; }
  std::span<const PixelRect> rects() const { return {rects_.data(), count_}; }

 private:
  void merge(std::size_t i, std::size_t j);

  ImageSize image_{};
  bool whole_ = false;
  std::array<PixelRect, kMaxRects + 1> rects_{};
  std::size_t count_ = 0;
};

}  // namespace nook
