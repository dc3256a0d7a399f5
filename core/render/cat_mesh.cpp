#include "render/cat_mesh.hpp"

#include <algorithm>
#include <cmath>

namespace nook {

using gpu::U;

struct CatMesh::Gpu {
  std::array<gpu::InstancedMesh, CatMesh::kSphereLevels> spheres;
  gpu::InstancedMesh triangle;
};

namespace {

// The spheres an ellipsoid is drawn from, coarsest first: segments around and from pole to pole.
constexpr std::array<std::array<int, 2>, CatMesh::kSphereLevels> kSegments = {{{8, 6}, {12, 8}, {16, 11}, {24, 16}}};
// How far, in pixels, a sphere's outline may fall inside the true one before a finer one is taken.
constexpr double kOutlineError = 0.2;

void vertex(MeshData& m, const Vec3& p, const Vec3& n, double u, double v, const Vec3& bary) {
  m.vertices.insert(m.vertices.end(), {float(p[0]), float(p[1]), float(p[2]), float(n[0]), float(n[1]), float(n[2]),
                                       float(u), float(v), float(bary[0]), float(bary[1]), float(bary[2]), 0.f});
}

float colour(const Palette& palette, const char* name) {
  const auto i = palette.indexOf(name);
  return i ? float(*i) / 255 : 0.f;
}

// Columns a, b, c and the translation t, all in the renderer frame.
Mat4 columns(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& t) {
  return {a[0], a[1], a[2], 0, b[0], b[1], b[2], 0, c[0], c[1], c[2], 0, t[0], t[1], t[2], 1};
}

}  // namespace

MeshData CatMesh::unitSphere(int kAround, int kDown) {
  MeshData m;
  for (int j = 0; j <= kDown; ++j)
    for (int i = 0; i <= kAround; ++i) {
      const double theta = kPi * j / kDown, phi = 2 * kPi * i / kAround;
      const Vec3 p = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      vertex(m, p, p, double(i) / kAround, double(j) / kDown, {0, 0, 0});
    }
  for (int j = 0; j < kDown; ++j)
    for (int i = 0; i < kAround; ++i) {
      const std::uint32_t a = j * (kAround + 1) + i, b = a + kAround + 1;
      if (j > 0) m.indices.insert(m.indices.end(), {a, b, a + 1});
      if (j < kDown - 1) m.indices.insert(m.indices.end(), {a + 1, b, b + 1});
    }
  return m;
}

// Corners at the origin and the first two axes; the placement stretches it onto an ear.
MeshData CatMesh::unitTriangle() {
  MeshData m;
  vertex(m, {0, 0, 0}, {0, 0, 1}, 0, 0, {1, 0, 0});
  vertex(m, {1, 0, 0}, {0, 0, 1}, 1, 0, {0, 1, 0});
  vertex(m, {0, 1, 0}, {0, 0, 1}, 0, 1, {0, 0, 1});
  return m;
}

CatMesh::CatMesh(const Palette& palette)
    : white_(colour(palette, "catWhite")),
      grey_(colour(palette, "catGrey")),
      dark_(colour(palette, "catDark")),
      pink_(colour(palette, "catPink")),
      leaf_(colour(palette, "leaf")),
      gap_(colour(palette, "gap")),
      mouth_(colour(palette, "curtainD")),
      glow_(colour(palette, "catEye")),
      triangle_(unitTriangle()) {
  for (int l = 0; l < kSphereLevels; ++l) {
    const auto [around, down] = kSegments[std::size_t(l)];
    spheres_[std::size_t(l)] = unitSphere(around, down);
    // A circle of n chords falls inside its radius r by r (1 - cos(pi / n)) at most.
    widest_[std::size_t(l)] = kOutlineError / (1 - std::cos(kPi / around));
  }
}

CatMesh::~CatMesh() = default;

void CatMesh::buildGpu() {
  gpu_ = std::make_unique<Gpu>();
  sized_ = false;
  // Slots 5 to 8 the placement, 9 to 11 the normal matrix, 12 the part's values, 13 the front.
  const std::initializer_list<int> layout = {4, 4, 4, 4, 3, 3, 3, 4, 3};
  for (int l = 0; l < kSphereLevels; ++l)
    gpu_->spheres[std::size_t(l)] = gpu::InstancedMesh("cat ellipsoids", spheres_[std::size_t(l)], kCatEllipsoids, layout);
  gpu_->triangle = gpu::InstancedMesh("cat ears", triangle_, kCatTriangles, layout);
  changed_ = true;
  coloured_ = false;
}

void CatMesh::releaseGpu() { gpu_.reset(); }

std::size_t CatMesh::triangles() const {
  std::size_t n = std::size_t(triangles_);
  for (int l = 0; l < kSphereLevels; ++l) n += std::size_t(atLevel(l)) * spheres_[std::size_t(l)].triangleCount();
  return n;
}

std::size_t CatMesh::draws() const {
  std::size_t n = triangles_ > 0;
  for (int l = 0; l < kSphereLevels; ++l) n += atLevel(l) > 0;
  return n;
}

// Before the first draw every ellipsoid counts at the finest sphere.
int CatMesh::atLevel(int level) const {
  if (!sized_) return level == kSphereLevels - 1 ? ellipsoids_ : 0;
  return levelCounts_[std::size_t(level)];
}

int CatMesh::levelOf(const Reach& reach, const Vec3& camera, double pixelsPerUnit) const {
  const Vec3 to = camera - reach.centre;
  const double d2 = dot(to, to), r2 = reach.radius * reach.radius;
  if (reach.painted || d2 <= r2 * 1.0001) return kSphereLevels - 1;
  // The outline's radius on screen, seen from the camera.
  const double onScreen = reach.radius * pixelsPerUnit / std::sqrt(d2 - r2);
  int l = 0;
  while (l < kSphereLevels - 1 && onScreen > widest_[std::size_t(l)]) ++l;
  return l;
}

// Sorts the ellipsoids by the sphere their size on screen asks for, and uploads each sphere's
// instances when the slots or the sorting changed.
void CatMesh::sortBySize(const Vec3& camera, double pixelsPerUnit) {
  std::array<std::uint8_t, kCatEllipsoids> levels{};
  for (int i = 0; i < ellipsoids_; ++i) levels[std::size_t(i)] = std::uint8_t(levelOf(reach_[std::size_t(i)], camera, pixelsPerUnit));
  if (!changed_ && sized_ && levels == levels_) return;
  levels_ = levels;
  sized_ = true;
  int n = 0;
  for (int l = 0; l < kSphereLevels; ++l) {
    const int first = n;
    for (int i = 0; i < ellipsoids_; ++i)
      if (levels[std::size_t(i)] == l) sorted_[std::size_t(n++)] = ellipsoidSlots_[std::size_t(i)];
    levelCounts_[std::size_t(l)] = n - first;
    gpu_->spheres[std::size_t(l)].update(sorted_[std::size_t(first)].data(), n - first);
  }
}

void CatMesh::place(Instance& slot, const Mat4& model, CatPart part, float eye, float mouth, float k,
                    const Vec3& front) {
  float* f = slot.data();
  for (int i = 0; i < 16; ++i) *f++ = float(model[i]);
  const Mat4 normal = normalMatrix(model);
  for (const int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) *f++ = float(normal[i]);
  *f++ = float(int(part));
  *f++ = eye, *f++ = mouth, *f++ = k;
  for (int i = 0; i < 3; ++i) *f++ = float(front[i]);
}

void CatMesh::update(const CatModel* model) {
  ellipsoids_ = triangles_ = 0;
  changed_ = true;
  extent_ = {};
  if (!model) return;
  for (const auto& p : model->prims) {
    if (!p.triangle) {
      if (ellipsoids_ == kCatEllipsoids) continue;
      const Vec3 x = toRenderer(p.axes[0] * p.r[0]), y = toRenderer(p.axes[1] * p.r[1]),
                 z = toRenderer(p.axes[2] * p.r[2]);
      // The eyes, nose and mouth are painted by direction on the head and muzzle: small marks that
      // a coarser sphere would bend.
      const bool painted = p.part == CatPart::head || p.part == CatPart::muzzle;
      reach_[ellipsoids_] = {toRenderer(p.c), std::max({length(x), length(y), length(z)}), dot(cross(x, y), z) < 0,
                             painted};
      extent_.add(reach_[ellipsoids_].centre, reach_[ellipsoids_].radius);
      place(ellipsoidSlots_[ellipsoids_++], columns(x, y, z, toRenderer(p.c)), p.part, float(p.eye), float(p.mouth),
            float(p.k), {});
    } else {
      if (triangles_ == kCatTriangles) continue;
      const Vec3 a = toRenderer(p.v[0]), b = toRenderer(p.v[1]), t = toRenderer(p.v[2]);
      const Vec3 n = normalize(cross(b - a, t - a));
      for (const Vec3& corner : {a, b, t}) extent_.add(corner);
      place(triangleSlots_[triangles_++], columns(b - a, t - a, n, a), CatPart::ear, 1, 0, 0, toRenderer(p.front));
    }
  }
}

void CatMesh::draw(const gpu::Program& p, const Vec3& camera, double nearReach, double pixelsPerUnit) {
  if (!gpu_ || ellipsoids_ + triangles_ == 0) return;
  sortBySize(camera, pixelsPerUnit);
  if (changed_) {
    changed_ = false;
    gpu_->triangle.update(triangleSlots_[0].data(), triangles_);
  }
  // The colours never change: set once into the program made with these meshes.
  if (!coloured_) {
    coloured_ = true;
    gpu::set(p, U::catWhite, white_);
    gpu::set(p, U::catGrey, grey_);
    gpu::set(p, U::catDark, dark_);
    gpu::set(p, U::catPink, pink_);
    gpu::set(p, U::catIris, leaf_);
    gpu::set(p, U::catPupil, gap_);
    gpu::set(p, U::catMouth, mouth_);
    gpu::set(p, U::catGlow, glow_);
  }
  // Each ellipsoid is closed and convex: seen from outside, its far half lies behind its near
  // half on every pixel, so the far half is left out. Not when the near plane may cut into one
  // (its inside would show) or when the placements do not all turn the winding alike.
  bool cull = ellipsoids_ > 0;
  for (int i = 0; i < ellipsoids_ && cull; ++i)
    cull = reach_[i].mirrored == reach_[0].mirrored && length(camera - reach_[i].centre) > reach_[i].radius + nearReach;
  if (cull) {
    // The unit sphere winds clockwise seen from outside; a mirroring placement turns it over.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(reach_[0].mirrored ? GL_CCW : GL_CW);
  }
  for (int l = 0; l < kSphereLevels; ++l)
    if (levelCounts_[std::size_t(l)] > 0) gpu_->spheres[std::size_t(l)].draw();
  if (cull) {
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }
  if (triangles_ > 0) gpu_->triangle.draw();
}

}  // namespace nook
