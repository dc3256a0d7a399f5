#include "render/cat_mesh.hpp"

#include <algorithm>
#include <cmath>

namespace nook {

using gpu::U;

struct CatMesh::Gpu {
  gpu::InstancedMesh sphere, triangle;
};

namespace {

constexpr int kAround = 24, kDown = 16;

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

MeshData CatMesh::unitSphere() {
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
      sphere_(unitSphere()),
      triangle_(unitTriangle()) {}

CatMesh::~CatMesh() = default;

void CatMesh::buildGpu() {
  gpu_ = std::make_unique<Gpu>();
  // Slots 5 to 8 the placement, 9 to 11 the normal matrix, 12 the part's values, 13 the front.
  const std::initializer_list<int> layout = {4, 4, 4, 4, 3, 3, 3, 4, 3};
  gpu_->sphere = gpu::InstancedMesh("cat ellipsoids", sphere_, kCatEllipsoids, layout);
  gpu_->triangle = gpu::InstancedMesh("cat ears", triangle_, kCatTriangles, layout);
  changed_ = true;
  coloured_ = false;
}

void CatMesh::releaseGpu() { gpu_.reset(); }

std::size_t CatMesh::triangles() const {
  return std::size_t(ellipsoids_) * sphere_.triangleCount() + std::size_t(triangles_);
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
      reach_[ellipsoids_] = {toRenderer(p.c), std::max({length(x), length(y), length(z)}), dot(cross(x, y), z) < 0};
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

void CatMesh::draw(const gpu::Program& p, const Vec3& camera, double nearReach) {
  if (!gpu_ || ellipsoids_ + triangles_ == 0) return;
  if (changed_) {
    changed_ = false;
    gpu_->sphere.update(ellipsoidSlots_[0].data(), ellipsoids_);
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
  if (ellipsoids_ > 0) gpu_->sphere.draw();
  if (cull) {
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }
  if (triangles_ > 0) gpu_->triangle.draw();
}

}  // namespace nook
