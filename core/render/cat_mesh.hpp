#pragma once
// The cat's meshes: one unit sphere drawn once per ellipsoid of the body and one triangle drawn
// for each ear, each with its own placement and per-part values, under the cat program. Nothing
// is made after creation: an update only rewrites the fixed slots.
#include <array>
#include <memory>

#include "cat/cat_rig.hpp"
#include "content/palette.hpp"
#include "render/geometry.hpp"
#include "render/gpu.hpp"

namespace nook {

inline constexpr int kCatEllipsoids = 40;
inline constexpr int kCatTriangles = 2;

class CatMesh {
 public:
  explicit CatMesh(const Palette& palette);
  ~CatMesh();
  CatMesh(const CatMesh&) = delete;
  CatMesh& operator=(const CatMesh&) = delete;

  // The body of this frame, or none to hide the cat.
  void update(const CatModel* model);
  // GPU objects, made again after a lost context.
  void buildGpu();
  void releaseGpu();
  // Into the bound G-buffer with `program` in use and its shared values uploaded.
  void draw(const gpu::Program& program) const;
  int shown() const { return ellipsoids_ + triangles_; }
  std::size_t triangles() const;

  static MeshData unitSphere();
  static MeshData unitTriangle();

 private:
  struct Slot {
    Mat4 model = identity(), normal = identity();
    int part = 0;
    float eye = 1, mouth = 0, k = 0;
    Vec3 front{};
  };
  std::array<Slot, kCatEllipsoids + kCatTriangles> slots_{};
  int ellipsoids_ = 0, triangles_ = 0;
  float white_, grey_, dark_, pink_, leaf_, gap_, mouth_, glow_;
  MeshData sphere_, triangle_;
  struct Gpu;
  std::unique_ptr<Gpu> gpu_;
};

}  // namespace nook
