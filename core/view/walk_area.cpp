#include "view/walk_area.hpp"

#include <algorithm>

#include "render/geometry.hpp"

namespace nook {
namespace {

constexpr double kFloorGap = 2;   // an obstacle reaches down to within this of the floor
constexpr double kMinHeight = 2;  // and rises at least this above it
constexpr double kShellShare = 0.5;  // larger footprints are the room's shell (walls, floor)
constexpr int kContactSteps = 12;

}  // namespace

std::optional<WalkArea> WalkArea::of(const RoomDescription& room) {
  if (!room.camera.walk) return std::nullopt;
  WalkArea area;
  area.walk_ = *room.camera.walk;
  const Walk& w = area.walk_;
  const double rectangle = (w.max[0] - w.min[0]) * (w.max[1] - w.min[1]);
  for (const auto& object : room.objects) {
    Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (const auto& part : object.parts)
      for (const auto& p : partBounds(part))
        for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
    if (lo[0] > hi[0]) continue;
    // y points down: the largest y is the lowest point.
    const bool onFloor = hi[1] >= w.floor - kFloorGap;
    const bool tall = lo[1] <= w.floor - kMinHeight;
    const bool small = (hi[0] - lo[0]) * (hi[2] - lo[2]) <= rectangle * kShellShare;
    if (onFloor && tall && small) area.footprints_.push_back({object.id, lo[0], hi[0], lo[2], hi[2]});
  }
  return area;
}

const std::string* WalkArea::probe(Vec2 p) const {
  const double r = walk_.radius, x = p[0], z = p[1];
  if (x < walk_.min[0] + r || x > walk_.max[0] - r || z < walk_.min[1] + r || z > walk_.max[1] - r) return &kWall;
  for (const auto& f : footprints_)
    if (f.x0 - r < x && x < f.x1 + r && f.z0 - r < z && z < f.z1 + r) return &f.id;
  return nullptr;
}

const std::string* WalkArea::moveAlong(Vec2& p, double amount, int axis) const {
  auto moved = [&](double share) {
    Vec2 q = p;
    q[axis] += amount * share;
    return q;
  };
  const std::string* full = probe(moved(1));
  if (!full) {
    p = moved(1);
    return nullptr;
  }
  // The largest free share of the move, by halving.
  double lo = 0, hi = 1;
  for (int i = 0; i < kContactSteps; ++i) {
    const double mid = (lo + hi) / 2;
    (probe(moved(mid)) ? hi : lo) = mid;
  }
  p = moved(lo);
  return full;
}

SlideResult WalkArea::slide(Vec2 from, Vec2 step) const {
  SlideResult result{from};
  for (int axis = 0; axis < 2; ++axis)
    if (const std::string* by = moveAlong(result.to, step[axis], axis))
      if (result.blockedCount == 0 || result.blocked[0] != by) result.blocked[result.blockedCount++] = by;
  return result;
}

}  // namespace nook
