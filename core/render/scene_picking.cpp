// The scene's picking questions: what lies under a screen point, how far, where a box is hit,
// how points frame for a pose, and where an object shows most (the ID mask).
#include "render/scene_parts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "nook/shaders.hpp"

namespace nook {

using gpu::U;
using namespace scene_parts;

namespace {

bool rayBox(const Vec3& o, const Vec3& d, const Vec3& lo, const Vec3& hi, double& tmin, double& tmax) {
  tmin = -std::numeric_limits<double>::infinity();
  tmax = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    double a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
    if (a > b) std::swap(a, b);
    tmin = std::max(tmin, a);
    tmax = std::min(tmax, b);
    if (tmin > tmax) return false;
  }
  return tmax >= 0;
}

// Möller–Trumbore, both faces; the ray parameter of the hit or a negative number.
double rayTriangle(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 e1 = b - a, e2 = c - a;
  const Vec3 p = cross(d, e2);
  const double det = dot(e1, p);
  if (std::fabs(det) < 1e-12) return -1;
  const double inv = 1 / det;
  const Vec3 s = o - a;
  const double u = dot(s, p) * inv;
  if (u < 0 || u > 1) return -1;
  const Vec3 q = cross(s, e1);
  const double v = dot(d, q) * inv;
  if (v < 0 || u + v > 1) return -1;
  return dot(e2, q) * inv;
}

}  // namespace

Scene::Ray Scene::rayThrough(double x, double y) const {
  const Mat4 unproject = inverse(projection_ * view_);
  const Vec3 nearPoint = projectPoint(unproject, {x, y, -1});
  const Vec3 farPoint = projectPoint(unproject, {x, y, 1});
  return {cameraPosition_, normalize(farPoint - nearPoint)};
}

std::optional<Scene::Hit> Scene::nearestHit(const Ray& ray, bool namedOnly) const {
  std::optional<Hit> best;
  for (const auto& node : nodes_) {
    if (!node.visible || node.world || node.prop || (namedOnly && node.name.empty())) continue;
    const Vec3 o = transformPoint(node.inverseModel, ray.origin);
    const Vec3 d = transformDirection(node.inverseModel, ray.dir);
    double t0, t1;
    if (!rayBox(o, d, node.boxMin, node.boxMax, t0, t1)) continue;
    if (best && t0 > best->distance) continue;
    const auto& mesh = meshData_[node.mesh];
    const std::size_t n = mesh.indices.empty() ? mesh.vertexCount() : mesh.indices.size();
    for (std::size_t i = 0; i + 2 < n; i += 3) {
      auto at = [&](std::size_t k) { return mesh.position(mesh.indices.empty() ? k : mesh.indices[k]); };
      const double t = rayTriangle(o, d, at(i), at(i + 1), at(i + 2));
      if (t > 0 && (!best || t < best->distance)) best = Hit{t, &node};
    }
  }
  return best;
}

std::optional<std::string> Scene::pick(double x, double y) const {
  auto hit = nearestHit(rayThrough(x, y), true);
  if (!hit) return std::nullopt;
  return hit->node->name;
}

std::optional<double> Scene::hitDistance(double x, double y) const {
  auto hit = nearestHit(rayThrough(x, y), true);
  if (!hit) return std::nullopt;
  return hit->distance;
}

std::optional<double> Scene::boxDistance(double x, double y, const Vec3& min, const Vec3& max) const {
  const Ray ray = rayThrough(x, y);
  const Vec3 a = toRenderer(min), b = toRenderer(max);
  Vec3 lo, hi;
  for (int i = 0; i < 3; ++i) lo[i] = std::min(a[i], b[i]), hi[i] = std::max(a[i], b[i]);
  double t0, t1;
  if (!rayBox(ray.origin, ray.dir, lo, hi, t0, t1)) return std::nullopt;
  return t0 >= 0 ? t0 : t1;
}

std::optional<Vec2> Scene::pointAt(double x, double y) const {
  const Ray ray = rayThrough(x, y);
  auto hit = nearestHit(ray, false);
  if (!hit || hit->distance >= 4000) return std::nullopt;
  const Vec3 room = toRenderer(ray.origin + ray.dir * hit->distance);
  return Vec2{room[0], room[2]};
}

FrameMeasure Scene::frame(const std::vector<Vec3>& points, const Pose& pose) const {
  return measureFrame(projection_, points, pose);
}

std::optional<ScreenPoint> Scene::locate(const std::string& id) {
  if (!gpu_) return std::nullopt;
  auto& g = *gpu_;
  const int w = lens_.internal.width, h = lens_.internal.height;
  g.idMask.bindForDrawing();
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Made when first asked for: no frame needs it, so start-up does not wait for its compiling.
  if (!g.mask.made())
    g.mask = gpu::Program("id mask", programText({shaders::world_position_vertex}), programText({shaders::mask_fragment}));
  auto& p = g.mask;
  p.use();
  p.uploaded = 0;
  gpu::set(p, U::viewMatrix, view_);
  gpu::set(p, U::projectionMatrix, projection_);
  for (const auto& node : nodes_) {
    if (!node.visible || node.name.empty()) continue;
    gpu::set(p, U::modelMatrix, node.model);
    gpu::set(p, U::colour, node.name == id ? Vec3{1, 1, 1} : Vec3{0, 0, 0});
    g.meshes[node.batch].drawRange(node.firstIndex, node.indexCount);
  }
  std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // white[r][c] with r counted from the top.
  std::vector<std::uint8_t> white(std::size_t(w) * h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) white[std::size_t(r) * w + c] = pixels[(std::size_t(h - 1 - r) * w + c) * 4] > 127;
  // Runs of white on each side, then the depth of each pixel is the shortest of its four runs.
  std::vector<int> left(white.size()), right(white.size()), up(white.size()), down(white.size());
  auto at = [&](int r, int c) { return std::size_t(r) * w + c; };
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) left[at(r, c)] = c > 0 && white[at(r, c - 1)] ? left[at(r, c - 1)] + 1 : 0;
    for (int c = w - 1; c >= 0; --c) right[at(r, c)] = c < w - 1 && white[at(r, c + 1)] ? right[at(r, c + 1)] + 1 : 0;
  }
  for (int c = 0; c < w; ++c) {
    for (int r = 0; r < h; ++r) up[at(r, c)] = r > 0 && white[at(r - 1, c)] ? up[at(r - 1, c)] + 1 : 0;
    for (int r = h - 1; r >= 0; --r) down[at(r, c)] = r < h - 1 && white[at(r + 1, c)] ? down[at(r + 1, c)] + 1 : 0;
  }
  int bestDepth = -1, bestR = 0, bestC = 0;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      if (!white[at(r, c)]) continue;
      const int d = std::min({left[at(r, c)], right[at(r, c)], up[at(r, c)], down[at(r, c)]});
      if (d > bestDepth) bestDepth = d, bestR = r, bestC = c;
    }
  if (bestDepth < 0) return std::nullopt;
  return ScreenPoint{(bestC + 0.5) / w * 2 - 1, 1 - (bestR + 0.5) / h * 2};
}

}  // namespace nook
