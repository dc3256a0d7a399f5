#include "view/projection.hpp"

#include <algorithm>
#include <cmath>

namespace nook {

double focalLength(double baseWidth, double fovDegrees) { return baseWidth / (2 * std::tan(radians(fovDegrees) / 2)); }

Vec2 principalPoint(const Lens& lens) {
  const double W = lens.internal.width, H = lens.internal.height;
  if (lens.centred) return {W / 2, H / 2};
  const double extra = H - lens.base.height;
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

}  // namespace nook
