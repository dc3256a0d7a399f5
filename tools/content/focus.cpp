#include "focus.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/geometry.hpp"

namespace nook::content {
namespace {

Mat4 viewProjection(const RoomDescription& room, const Pose& pose, ImageSize size) {
  const Lens lens{{160, 144}, size, room.camera.center, room.camera.fov, false};
  return projectionOf(lens) * inverse(cameraTransform(pose));
}

struct Framing {
  double span = 0, cover = 0;
  Vec2 centre{};
};

Framing frame(const RoomDescription& room, const std::vector<Vec3>& points, const Pose& pose, ImageSize size) {
  const Mat4 m = viewProjection(room, pose, size);
  double x0 = std::numeric_limits<double>::max(), x1 = -x0, y0 = x0, y1 = -x0;
  for (const auto& p : points) {
    const Vec3 s = projectPoint(m, toRenderer(p));
    x0 = std::min(x0, s[0]), x1 = std::max(x1, s[0]), y0 = std::min(y0, s[1]), y1 = std::max(y1, s[1]);
  }
  return {std::max(x1 - x0, y1 - y0) / 2, std::min(x1 - x0, y1 - y0) / 2, {(x0 + x1) / 2, (y0 + y1) / 2}};
}

Pose shifted(const Pose& p, const Vec3& by) { return {{p.eye[0] + by[0], p.eye[1] + by[2]}, p.height + by[1], p.yaw, p.pitch}; }

}  // namespace

Vec3 screenPoint(const RoomDescription& room, const Pose& pose, const Vec3& point, ImageSize size) {
  return projectPoint(viewProjection(room, pose, size), toRenderer(point));
}

std::optional<Pose> focusPose(const RoomDescription& room, const std::string& id, ImageSize size) {
  const FocusView* view = room.focus.find(id);
  if (!view) return std::nullopt;
  std::vector<Vec3> points;
  if (view->area) {
    const auto& [a, b] = *view->area;
    for (int i = 0; i < 8; ++i) points.push_back({i & 1 ? b[0] : a[0], i & 2 ? b[1] : a[1], i & 4 ? b[2] : a[2]});
  } else {
    for (const auto& object : room.objects) {
      if (object.id != id && std::find(view->also.begin(), view->also.end(), object.id) == view->also.end()) continue;
      for (const auto& part : object.parts)
        for (const auto& p : partBounds(part)) points.push_back(p);
    }
  }
  if (points.empty()) return std::nullopt;
  Vec3 lo = points[0], hi = points[0];
  for (const auto& p : points)
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  const Vec3 c = (lo + hi) * 0.5;
  double radius = 0;
  for (const auto& p : points) radius = std::max(radius, distance(p, c));
  const double yaw = radians(view->yaw), pitch = radians(view->pitch);
  const Vec3 d = viewDirection(yaw, pitch);
  auto at = [&](double D) { return Pose{{c[0] - d[0] * D, c[2] - d[2] * D}, c[1] - d[1] * D, yaw, pitch}; };
  double D = view->distance.value_or(3 * radius);
  if (!view->distance)
    for (int pass = 0; pass < 4; ++pass) {
      const Framing f = frame(room, points, at(D), size);
      const double m = view->cover ? f.cover : f.span;
      if (m > 0) D = D * m / (view->cover ? 1.04 : view->fill);
    }
  Pose pose = at(D);
  const Vec3 r = {std::cos(yaw), 0, std::sin(yaw)}, u = cross(r, d);
  const Vec2 c0 = frame(room, points, pose, size).centre;
  const Vec2 c1 = frame(room, points, shifted(pose, r), size).centre;
  const Vec2 c2 = frame(room, points, shifted(pose, u), size).centre;
  const double a = c1[0] - c0[0], b = c1[1] - c0[1], e = c2[0] - c0[0], k = c2[1] - c0[1];
  const double det = a * k - b * e;
  if (det != 0) {
    const double h = (-c0[0] * k + c0[1] * e) / det, q = (-a * c0[1] + b * c0[0]) / det;
    pose = shifted(pose, r * h + u * q);
  }
  return pose;
}

}  // namespace nook::content
