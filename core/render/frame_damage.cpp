/*
 * Collects the changed areas of a frame as a short list of separate rects, or gives up on rects
 * and marks the whole image. A frame calls begin, then add per change, then settle, before reading
 * the result. After each add no two rects overlap, which lets share sum their areas directly.
 */
#include "render/frame_damage.hpp"

#include <algorithm>

namespace nook {

namespace {

PixelRect bounding(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Clipping can leave a rect inverted on both axes, whose product would be positive; the test for
// empty keeps that at 0.
long area(const PixelRect& r) { return r.empty() ? 0 : long(r.x1 - r.x0) * long(r.y1 - r.y0); }

}  // namespace

// The far edges are exclusive, so rects that merely touch do not overlap.
bool overlaps(const PixelRect& a, const PixelRect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

void FrameDamage::begin(ImageSize image) {
  image_ = image;
  whole_ = false;
  count_ = 0;
}

void FrameDamage::add(const std::optional<PixelRect>& rect) {
  if (whole_) return;
  if (!rect) {
    whole_ = true;
    return;
  }
  const PixelRect r = intersection(*rect, {0, 0, image_.width, image_.height});
  if (r.empty()) return;
  // The array has one slot more than the limit, which holds this rect until the loop below brings
  // the count down again.
  rects_[count_++] = r;
  // Overlapping rects become one, so no pixel is drawn twice; past the limit the pair whose
  // bounding rect adds the least becomes one, which may overlap others in turn.
  for (;;) {
    // The scan starts over after each merge, since the grown rect may reach ones already passed.
    // It ends because every merge removes a rect.
    bool merged = false;
    for (std::size_t i = 0; i < count_ && !merged; ++i)
      for (std::size_t j = i + 1; j < count_ && !merged; ++j)
        if (overlaps(rects_[i], rects_[j])) merge(i, j), merged = true;
    if (merged) continue;
    if (count_ <= kMaxRects) return;
    std::size_t bi = 0, bj = 1;
    long best = -1;
    for (std::size_t i = 0; i < count_; ++i)
      for (std::size_t j = i + 1; j < count_; ++j) {
        // No rects overlap here, so this is never negative and −1 can mean that no pair is chosen
        // yet.
        const long added = area(bounding(rects_[i], rects_[j])) - area(rects_[i]) - area(rects_[j]);
        if (best < 0 || added < best) best = added, bi = i, bj = j;
      }
    merge(bi, bj);
  }
}

// The last rect fills the freed slot, so the order of the rects is not kept.
void FrameDamage::merge(std::size_t i, std::size_t j) {
  rects_[i] = bounding(rects_[i], rects_[j]);
  rects_[j] = rects_[--count_];
}

void FrameDamage::settle() {
  // A 160 × 90 rect on a 160 × 144 image is 0.625 of it, enough to draw everything.
  if (!whole_ && share() >= kWholeShare) whole_ = true;
}

double FrameDamage::share() const {
  if (whole_) return 1;
  long covered = 0;
  for (std::size_t i = 0; i < count_; ++i) covered += area(rects_[i]);
  return double(covered) / (double(image_.width) * double(image_.height));
}

}  // namespace nook
