#include "render/cat_mesh.hpp"

#include <cmath>

namespace nook {

using gpu::U;

struct CatMesh::Gpu {
  gpu::Mesh sphere, triangle;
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
  gpu_->sphere = gpu::Mesh("cat ellipsoid", sphere_);
  gpu_->triangle = gpu::Mesh("cat ear", triangle_);
}

void CatMesh::releaseGpu() { gpu_.reset(); }

std::size_t CatMesh::triangles() const {
  return std::size_t(ellipsoids_) * sphere_.triangleCount() + std::size_t(triangles_);
}

void CatMesh::update(const CatModel* model) {
  ellipsoids_ = triangles_ = 0;
  if (!model) return;
  for (const auto& p : model->prims) {
    if (!p.triangle) {
      if (ellipsoids_ == kCatEllipsoids) continue;
      Slot& s = slots_[ellipsoids_++];
      s.model = columns(toRenderer(p.axes[0] * p.r[0]), toRenderer(p.axes[1] * p.r[1]), toRenderer(p.axes[2] * p.r[2]),
                        toRenderer(p.c));
      s.normal = normalMatrix(s.model);
      s.part = int(p.part);
      s.eye = float(p.eye);
      s.mouth = float(p.mouth);
      s.k = float(p.k);
    } else {
      if (triangles_ == kCatTriangles) continue;
      Slot& s = slots_[kCatEllipsoids + triangles_++];
      const Vec3 a = toRenderer(p.v[0]), b = toRenderer(p.v[1]), t = toRenderer(p.v[2]);
      const Vec3 n = normalize(cross(b - a, t - a));
      s.model = columns(b - a, t - a, n, a);
      s.normal = normalMatrix(s.model);
      s.part = int(CatPart::ear);
      s.eye = 1, s.mouth = 0, s.k = 0;
      s.front = toRenderer(p.front);
    }
  }
}

void CatMesh::draw(const gpu::Program& p) const {
  if (!gpu_ || ellipsoids_ + triangles_ == 0) return;
  gpu::set(p, U::catWhite, white_);
  gpu::set(p, U::catGrey, grey_);
  gpu::set(p, U::catDark, dark_);
  gpu::set(p, U::catPink, pink_);
  gpu::set(p, U::catIris, leaf_);
  gpu::set(p, U::catPupil, gap_);
  gpu::set(p, U::catMouth, mouth_);
  gpu::set(p, U::catGlow, glow_);
  auto place = [&](const Slot& s) {
    gpu::set(p, U::modelMatrix, s.model);
    gpu::setMat3(p, U::normalWorld, s.normal);
    gpu::set(p, U::catPart, s.part);
    gpu::set(p, U::catEye, s.eye);
    gpu::set(p, U::catMouthOpen, s.mouth);
    gpu::set(p, U::catK, s.k);
    gpu::set(p, U::catFront, s.front);
  };
  for (int i = 0; i < ellipsoids_; ++i) {
    place(slots_[i]);
    gpu_->sphere.draw();
  }
  for (int i = 0; i < triangles_; ++i) {
    place(slots_[kCatEllipsoids + i]);
    gpu_->triangle.draw();
  }
}

}  // namespace nook
