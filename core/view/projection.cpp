/*
 * Turns a lens and a pose into the matrices that draw the room, and measures how room points fall
 * on the image through them. The principal point shapes the off-axis frustum, and the pose becomes
 * the camera's world transform, which has to be inverted before the projection can follow it. Room
 * positions pass through toRenderer on the way in.
 */
#include "view/projection.hpp"

#include <algorithm>
#include <cmath>

namespace nook {

double focalLength(double baseWidth, double fovDegrees) { return baseWidth / (2 * std::tan(radians(fovDegrees) / 2)); }

Vec2 principalPoint(const Lens& lens) {
  const double W = lens.internal.width, H = lens.internal.height;
  if (lens.centred) return {W / 2, H / 2};
  const double extra = H - lens.base.height;
  // For a base of 160 by 144 with centre y 56, a height of 244 gives 56 + 35 = 91, while a height
  // of 100 gives 56 - 22 = 34: missing height is taken equally from both sides.
  return {lens.center[0] + (W - lens.base.width) / 2, lens.center[1] + std::max(0.0, extra) * 0.35 + std::min(0.0, extra) / 2};
}

Mat4 projectionOf(const Lens& lens) {
  const double f = focalLength(lens.base.width, lens.fov);
  const auto [cx, cy] = principalPoint(lens);
  const double W = lens.internal.width, H = lens.internal.height, n = kNear;
  return frustum(-cx / f * n, (W - cx) / f * n, -(H - cy) / f * n, cy / f * n, n, kFar);
}

Mat4 cameraTransform(const Pose& pose) {
  return translation(toRenderer(cameraRoomPosition(pose))) * rotation({0, 1, 0}, pose.yaw) *
         rotation({1, 0, 0}, pose.pitch);
}

Vec3 viewDirection(double yaw, double pitch) {
  return {-std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

FrameMeasure measureFrame(const Mat4& projection, const std::vector<Vec3>& points, const Pose& pose) {
  if (points.empty()) return {};
  const Mat4 m = projection * inverse(cameraTransform(pose));
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const auto& point : points) {
    const Vec3 ndc = projectPoint(m, toRenderer(point));
    x0 = std::min(x0, ndc[0]), x1 = std::max(x1, ndc[0]);
    y0 = std::min(y0, ndc[1]), y1 = std::max(y1, ndc[1]);
  }
  const double xr = x1 - x0, yr = y1 - y0;
  return {std::max(xr, yr) / 2, std::min(xr, yr) / 2, {(x0 + x1) / 2, (y0 + y1) / 2}};
}

}  // namespace nook
