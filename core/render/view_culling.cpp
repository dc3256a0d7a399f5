#include "render/view_culling.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

namespace nook {

namespace {

// Points this close to the camera's plane, or behind it, cannot be projected to bounded pixels.
constexpr double kNearW = 1e-6;

// A part's box grown by how far its swaying can carry a vertex in a wind of `wind`.
std::pair<Vec3, Vec3> swayedBox(const ViewCulling::Bounds& bounds, double wind) {
  const double grow = wind * bounds.swayReach;
  return {bounds.lo - Vec3{grow, grow, grow}, bounds.hi + Vec3{grow, grow, grow}};
}

std::array<Vec3, 8> corners(const Vec3& lo, const Vec3& hi) {
  std::array<Vec3, 8> c;
  for (int i = 0; i < 8; ++i) c[i] = {i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]};
  return c;
}

}  // namespace

std::vector<std::array<Vec3, 4>> openingsOf(const RoomDescription& room) {
  std::vector<std::array<Vec3, 4>> openings;
  for (const auto& object : room.objects)
    for (const auto& part : object.parts) {
      const auto* quad = std::get_if<QuadShape>(&part.shape);
      if (!quad) continue;
      for (const auto& [s0, t0, s1, t1] : quad->holes) {
        auto at = [&](double s, double t) { return toRenderer(quad->origin + s * quad->u + t * quad->v); };
        openings.push_back({at(s0, t0), at(s1, t0), at(s1, t1), at(s0, t1)});
      }
    }
  return openings;
}

std::optional<PixelRect> projectedRect(const Mat4& viewProjection, const Vec3* points, std::size_t count,
                                       ImageSize image) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (std::size_t i = 0; i < count; ++i) {
    const Vec4 c = transformVec4(viewProjection, {points[i][0], points[i][1], points[i][2], 1});
    if (c[3] <= kNearW) return std::nullopt;
    const double x = (c[0] / c[3] + 1) / 2 * image.width, y = (c[1] / c[3] + 1) / 2 * image.height;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  auto clampTo = [](double v, int size) { return int(std::clamp(v, 0.0, double(size))); };
  return PixelRect{clampTo(std::floor(x0) - 1, image.width), clampTo(std::floor(y0) - 1, image.height),
                   clampTo(std::ceil(x1) + 1, image.width), clampTo(std::ceil(y1) + 1, image.height)};
}

bool outsideView(const Mat4& mvp, const Vec3& lo, const Vec3& hi) {
  int beyond[6] = {};
  for (const Vec3& p : corners(lo, hi)) {
    const Vec4 c = transformVec4(mvp, {p[0], p[1], p[2], 1});
    for (int axis = 0; axis < 3; ++axis) {
      beyond[axis * 2] += c[axis] > c[3];
      beyond[axis * 2 + 1] += c[axis] < -c[3];
    }
  }
  return std::any_of(std::begin(beyond), std::end(beyond), [](int n) { return n == 8; });
}

std::optional<PixelRect> openingRect(const Mat4& viewProjection, const std::array<Vec3, 4>& opening, ImageSize image) {
  // The opening's outline in clip space, cut where it passes behind the near plane (z = −w).
  std::array<Vec4, 4> corners;
  for (int i = 0; i < 4; ++i) corners[i] = transformVec4(viewProjection, {opening[i][0], opening[i][1], opening[i][2], 1});
  std::array<Vec4, 8> kept;
  std::size_t n = 0;
  auto ahead = [](const Vec4& c) { return c[2] + c[3]; };
  for (int i = 0; i < 4; ++i) {
    const Vec4& a = corners[i];
    const Vec4& b = corners[(i + 1) % 4];
    const double da = ahead(a), db = ahead(b);
    if (da >= 0) kept[n++] = a;
    if ((da >= 0) != (db >= 0)) {
      const double t = da / (da - db);
      kept[n++] = {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t};
    }
  }
  if (n == 0) return PixelRect{};  // wholly behind the camera
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec4& c = kept[i];
    if (c[3] <= kNearW) return std::nullopt;  // an orthographic or degenerate view: no bound
    const double x = (c[0] / c[3] + 1) / 2 * image.width, y = (c[1] / c[3] + 1) / 2 * image.height;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  auto clampTo = [](double v, int size) { return int(std::clamp(v, 0.0, double(size))); };
  return PixelRect{clampTo(std::floor(x0) - 1, image.width), clampTo(std::floor(y0) - 1, image.height),
                   clampTo(std::ceil(x1) + 1, image.width), clampTo(std::ceil(y1) + 1, image.height)};
}

void ViewCulling::begin(const Mat4& viewProjection, ImageSize image, double wind) {
  viewProjection_ = viewProjection;
  image_ = image;
  wind_ = wind;
  worldClip_.reset();
  if (openings_.empty()) return;  // a room without openings: the world is not clipped
  PixelRect all{image.width, image.height, 0, 0};
  for (const auto& opening : openings_) {
    const auto rect = openingRect(viewProjection, opening, image);
    if (!rect) return;
    if (rect->empty()) continue;
    all = {std::min(all.x0, rect->x0), std::min(all.y0, rect->y0), std::max(all.x1, rect->x1),
           std::max(all.y1, rect->y1)};
  }
  worldClip_ = all.empty() ? PixelRect{} : all;
}

std::optional<PixelRect> ViewCulling::boxRect(const Vec3& lo, const Vec3& hi) const {
  return rectOf({lo, hi}, identity(), 0);
}

// Nothing for a box wholly outside the view, behind the camera too.
std::optional<PixelRect> ViewCulling::rectOf(const Bounds& bounds, const Mat4& model, double wind) const {
  const auto [lo, hi] = swayedBox(bounds, wind);
  const Mat4 mvp = viewProjection_ * model;
  if (outsideView(mvp, lo, hi)) return PixelRect{};
  const auto box = corners(lo, hi);
  return projectedRect(mvp, box.data(), box.size(), image_);
}

bool ViewCulling::partOutside(std::size_t p, const Mat4& model, double wind, const Vec3& camera) const {
  const auto [lo, hi] = swayedBox(parts_[p], wind);
  return beyondOpenings(lo, hi, model, camera);
}

bool ViewCulling::beyondOpenings(const Vec3& lo, const Vec3& hi, const Mat4& model, const Vec3& camera) const {
  const auto box = corners(lo, hi);
  for (const auto& opening : openings_) {
    const Vec3 n = cross(opening[1] - opening[0], opening[3] - opening[0]);
    const double eye = dot(n, camera - opening[0]);
    if (eye == 0) continue;
    bool beyond = true;
    for (const Vec3& c : box) {
      const double side = dot(n, transformPoint(model, c) - opening[0]);
      if (side == 0 || (side > 0) == (eye > 0)) {
        beyond = false;
        break;
      }
    }
    if (beyond) return true;
  }
  return false;
}

bool ViewCulling::shows(const Bounds& bounds, const Mat4& model) const {
  if (bounds.world && worldClip_ && worldClip_->empty()) return false;
  const auto [lo, hi] = swayedBox(bounds, wind_);
  const Mat4 mvp = viewProjection_ * model;
  if (outsideView(mvp, lo, hi)) return false;
  if (bounds.world && worldClip_) {
    const auto box = corners(lo, hi);
    const auto rect = projectedRect(mvp, box.data(), box.size(), image_);
    if (rect && (rect->x1 <= worldClip_->x0 || rect->x0 >= worldClip_->x1 || rect->y1 <= worldClip_->y0 ||
                 rect->y0 >= worldClip_->y1))
      return false;
  }
  return true;
}

}  // namespace nook
