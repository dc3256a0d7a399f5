/*
 * Works out the pose that frames a focus view and blends the camera to it and back. focusPose
 * gathers the points, finds a distance by repeated measuring, then shifts the eye to centre them.
 * The controller keeps one optional state: start fills it, step advances its progress, pose reads
 * it, and the end of leaving clears it.
 */
#include "view/focus_view.hpp"

#include <algorithm>
#include <cmath>

#include "render/geometry.hpp"

namespace nook {
namespace {

constexpr double kStartRadii = 3;
constexpr int kPasses = 4;
constexpr double kCoverFill = 1.04;

// The eye holds x and z, so the y part of the shift goes to the height.
Pose shifted(const Pose& p, const Vec3& by) { return {{p.eye[0] + by[0], p.eye[1] + by[2]}, p.height + by[1], p.yaw, p.pitch}; }

}  // namespace

std::vector<Vec3> focusPoints(const RoomDescription& room, const std::string& id) {
  std::vector<Vec3> points;
  const FocusView* view = room.focus.find(id);
  if (!view) return points;
  if (view->area) {
    const Vec3 a = view->area->min, b = view->area->max;
    // The bits of i pick min or max per axis: i = 5 takes max x, min y and max z.
    for (int i = 0; i < 8; ++i) points.push_back({i & 1 ? b[0] : a[0], i & 2 ? b[1] : a[1], i & 4 ? b[2] : a[2]});
    return points;
  }
  for (const auto& object : room.objects) {
    if (object.id != id && std::find(view->also.begin(), view->also.end(), object.id) == view->also.end()) continue;
    for (const auto& part : object.parts)
      for (const auto& p : partBounds(part)) points.push_back(p);
  }
  return points;
}

std::optional<Pose> focusPose(const RoomDescription& room, const std::string& id, const MeasureFrame& measure) {
  const FocusView* view = room.focus.find(id);
  const std::vector<Vec3> points = focusPoints(room, id);
  if (!view || points.empty()) return std::nullopt;
  Vec3 lo = points[0], hi = points[0];
  for (const auto& p : points)
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  const Vec3 c = (lo + hi) * 0.5;
  double radius = 0;
  for (const auto& p : points) radius = std::max(radius, distance(p, c));
  const double yaw = radians(view->yaw), pitch = radians(view->pitch);
  const Vec3 d = viewDirection(yaw, pitch);
  auto at = [&](double D) { return Pose{{c[0] - d[0] * D, c[2] - d[2] * D}, c[1] - d[1] * D, yaw, pitch}; };

  // The measure shrinks almost inversely with the distance, so a few passes converge.
  double D = view->distance.value_or(kStartRadii * radius);
  if (!view->distance)
    for (int pass = 0; pass < kPasses; ++pass) {
      const FrameMeasure f = measure(points, at(D));
      const double m = view->cover ? f.cover : f.span;
      // With fill 0.5, a span of 0.25 at distance 100 moves the eye to 50. A measure of zero
      // leaves the distance alone, as scaling by it would put the eye at the centre.
      if (m > 0) D = D * m / (view->cover ? kCoverFill : view->fill);
    }

  // Recentre by the linear prediction of how the framed centre moves with the eye.
  Pose pose = at(D);
  const Vec3 r = {std::cos(yaw), 0, std::sin(yaw)}, u = cross(r, d);
  const Vec2 c0 = measure(points, pose).centre;
  const Vec2 c1 = measure(points, shifted(pose, r)).centre;
  const Vec2 c2 = measure(points, shifted(pose, u)).centre;
  const double a = c1[0] - c0[0], b = c1[1] - c0[1], e = c2[0] - c0[0], k = c2[1] - c0[1];
  const double det = a * k - b * e;
  // Solves for the steps h along r and q along u that bring the centre to zero. If a step along r
  // moves it by (-0.1, 0) and one along u by (0, -0.1), a centre at (0.2, 0) gives h = 2 and q =
  // 0. A zero determinant has no single solution, so the pose stays as fitted.
  if (det != 0) {
    const double h = (-c0[0] * k + c0[1] * e) / det, q = (-a * c0[1] + b * c0[0]) / det;
    pose = shifted(pose, r * h + u * q);
  }
  return pose;
}

Pose blendPoses(const Pose& p, const Pose& q, double t) {
  const double e = smoothstep(t);
  auto mix = [e](double a, double b) { return a + (b - a) * e; };
  return {{mix(p.eye[0], q.eye[0]), mix(p.eye[1], q.eye[1])},
          mix(p.height, q.height),
          p.yaw + wrapAngle(q.yaw - p.yaw) * e,
          mix(p.pitch, q.pitch)};
}

Pose FocusController::pose(const Pose& own) const {
  if (!state_) return own;
  return blendPoses(state_->from, state_->leaving ? own : state_->to, state_->progress);
}

void FocusController::start(const std::string& id, const Pose& own) {
  const auto to = focusPose(room_, id, measure_);
  if (!to) return;
  // pose(own) still reads the old state here, so starting a second view in mid-blend continues
  // from the pose on screen.
  state_ = State{id, pose(own), *to, 0, false};
}

void FocusController::leave(const Pose& own) {
  if (!state_ || state_->leaving) return;
  state_ = State{state_->target, pose(own), own, 0, true};
}

std::optional<FocusController::Reached> FocusController::step(double dt) {
  if (!state_ || state_->progress >= 1) return std::nullopt;
  state_->progress = std::min(1.0, state_->progress + dt / kFocusSeconds);
  if (state_->progress < 1) return std::nullopt;
  if (state_->leaving) {
    state_.reset();
    return Reached{std::nullopt};
  }
  return Reached{state_->target};
}

void FocusController::refit() {
  if (!state_ || state_->leaving) return;
  // Only the destination changes; the starting pose and progress stay, so a running blend goes on.
  if (const auto to = focusPose(room_, state_->target, measure_)) state_->to = *to;
}

std::optional<std::string> FocusController::focused() const {
  if (!state_ || state_->leaving) return std::nullopt;
  return state_->target;
}

}  // namespace nook
