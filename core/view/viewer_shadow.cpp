/*
 * Derives the floor shadow from the viewer's motion and the lit lamps. Each step adds the distance
 * moved to a running total, whose phase drives the pulse and sway, then takes direction and
 * stretch from the nearest lit lamp, or only a direction from the yaw when none is in reach.
 */
#include "view/viewer_shadow.hpp"

#include <cmath>

namespace nook {
namespace {

constexpr double kLength = 6, kWidth = 4.5, kReach = 40, kStretch = 0.9, kStride = 20, kPulse = 0.25;
constexpr double kSway = 0.8, kCastShift = 0.8, kNarrow = 0.15;

}  // namespace

bool sameShadow(const std::optional<PlayerShadow>& a, const std::optional<PlayerShadow>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->center == b->center && a->floor == b->floor && a->dir == b->dir && a->a == b->a && a->b == b->b;
}

std::optional<PlayerShadow> ViewerShadow::step(const RoomDescription& room, const Environment& env, Vec2 eye,
                                               Vec2 velocity, double yaw, bool standing) {
  // Tracked before the early return, so that a seat move does not show up as one large jump when
  // the viewer stands again.
  if (lastEye_) walked_ += std::hypot(eye[0] - (*lastEye_)[0], eye[1] - (*lastEye_)[1]);
  lastEye_ = eye;
  if (!standing || !room.camera.walk) return std::nullopt;

  const double share = std::min(1.0, std::hypot(velocity[0], velocity[1]) / room.camera.walk->speed);
  const double wave = std::fabs(std::sin(walked_ / kStride * kPi));

  // The nearest lit lamp within reach, horizontally.
  std::optional<Vec2> offset;
  double i = 0;
  for (const auto& [id, light] : room.lights) {
    const bool* on = env.lights.find(id);
    if (!on || !*on) continue;
    const Vec2 o{eye[0] - light.position[0], eye[1] - light.position[2]};
    const double n = std::hypot(o[0], o[1]);
    if (n < kReach && (!offset || n < i)) offset = o, i = n;
  }
  // Right under a lamp the offset has no usable direction, so the view direction replaces it.
  const Vec2 a = offset && i > 0.01 ? Vec2{(*offset)[0] / i, (*offset)[1] / i} : Vec2{-std::sin(yaw), std::cos(yaw)};
  const double o = offset ? kStretch * i / kReach : 0;
  // With a lamp 20 away, o is 0.9 * 20 / 40 = 0.45, and a still viewer's half length is 6 * 1.45 =
  // 8.7.
  const double half = kLength * (1 + o + kPulse * wave * share);
  const double shift = half * o * kCastShift + kSway * std::sin(walked_ / kStride * 2 * kPi) * share;
  return PlayerShadow{{eye[0] + a[0] * shift, eye[1] + a[1] * shift}, room.camera.walk->floor, a, half,
                      kWidth * (1 - kNarrow * wave * share)};
}

}  // namespace nook
