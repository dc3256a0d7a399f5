// The rects a frame draws again: overlapping ones become one, at most four are kept, and the
// whole image is drawn when a change cannot be bounded or the rects cover most of it.
#include "render/frame_damage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace nook {
namespace {

std::vector<PixelRect> rectsAfter(const std::vector<std::optional<PixelRect>>& added, bool* whole = nullptr) {
  FrameDamage d;
  d.begin({160, 144});
  for (const auto& r : added) d.add(r);
  d.settle();
  if (whole) *whole = d.whole();
  return {d.rects().begin(), d.rects().end()};
}

TEST(FrameDamage, RectsMergeClipAndGiveWayToTheWholeImage) {
  struct Case {
    const char* what;
    std::vector<std::optional<PixelRect>> added;
    std::vector<PixelRect> rects;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, {}, false},
      {"apart", {PixelRect{0, 0, 10, 10}, PixelRect{20, 20, 30, 30}}, {{0, 0, 10, 10}, {20, 20, 30, 30}}, false},
      {"overlapping", {PixelRect{0, 0, 10, 10}, PixelRect{5, 5, 20, 12}}, {{0, 0, 20, 12}}, false},
      // The third joins the first two into one, which then takes in the fourth.
      {"in a chain",
       {PixelRect{0, 0, 10, 10}, PixelRect{30, 0, 40, 10}, PixelRect{8, 2, 32, 4}, PixelRect{15, 8, 20, 20}},
       {{0, 0, 40, 20}},
       false},
      {"touching only", {PixelRect{0, 0, 10, 10}, PixelRect{10, 0, 20, 10}}, {{0, 0, 10, 10}, {10, 0, 20, 10}}, false},
      {"off the image", {PixelRect{150, 140, 200, 200}, PixelRect{-20, -20, -1, -1}}, {{150, 140, 160, 144}}, false},
      {"empty", {PixelRect{}, PixelRect{5, 5, 5, 9}}, {}, false},
      // Five apart: the two nearest, whose bounding rect adds least, become one.
      {"past the limit",
       {PixelRect{0, 0, 4, 4}, PixelRect{40, 0, 44, 4}, PixelRect{80, 0, 84, 4}, PixelRect{120, 0, 124, 4},
        PixelRect{124, 10, 128, 14}},
       {{0, 0, 4, 4}, {40, 0, 44, 4}, {80, 0, 84, 4}, {120, 0, 128, 14}},
       false},
      {"unbounded", {PixelRect{0, 0, 4, 4}, std::nullopt}, {}, true},
      {"most of the image", {PixelRect{0, 0, 160, 90}}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool whole = false;
    auto rects = rectsAfter(c.added, &whole);
    EXPECT_EQ(whole, c.whole);
    if (whole) continue;
    auto key = [](const PixelRect& r) { return std::tuple(r.x0, r.y0, r.x1, r.y1); };
    std::sort(rects.begin(), rects.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
    EXPECT_EQ(rects, c.rects);
  }
}

}  // namespace
}  // namespace nook
