#pragma once
// The cat's meshes: unit spheres drawn as an instance per ellipsoid of the body and one triangle
// drawn as an instance per ear, each instance with its own placement and per-part values, under
// the cat program. Each ellipsoid takes the coarsest of a few spheres whose outline keeps within a
// fraction of a pixel of the true one at its size on screen: a small cat far off costs a fraction
// of the triangles of one close by. At most one draw per sphere and one for the ears. Nothing is
// made after creation: an update only rewrites the fixed slots, and a frame uploads them in one go
// per mesh.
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
  // Into the bound G-buffer with `program` in use and its shared values uploaded; `program` is
  // the cat program made with the last buildGpu. `camera` is the camera's position and
  // `nearReach` how far from it the near plane reaches (renderer frame); `pixelsPerUnit` how many
  // pixels a length of one spans on screen at a distance of one.
  void draw(const gpu::Program& program, const Vec3& camera, double nearReach, double pixelsPerUnit);
  int shown() const { return ellipsoids_ + triangles_; }
  // Of the last draw.
  std::size_t draws() const;
  std::size_t triangles() const;
  static constexpr int kSphereLevels = 4;
  // What the body of the last update covers (renderer frame); empty when nothing is shown.
  const Aabb& extent() const { return extent_; }

  static MeshData unitSphere(int around, int down);
  static MeshData unitTriangle();

 private:
  // One instance: the placement (16 floats, column-major), the normal matrix (9), the part's
  // number, eye, mouth and place along the tail (4), the ear's front (3).
  static constexpr int kInstanceFloats = 32;
  using Instance = std::array<float, kInstanceFloats>;
  static void place(Instance& slot, const Mat4& model, CatPart part, float eye, float mouth, float k,
                    const Vec3& front);
  std::array<Instance, kCatEllipsoids> ellipsoidSlots_{};
  // Per ellipsoid: its centre and largest radius (renderer frame), and whether its placement
  // mirrors (turns the sphere's winding over); whether marks are painted on it (always drawn
  // from the finest sphere).
  struct Reach {
    Vec3 centre{};
    double radius = 0;
    bool mirrored = false;
    bool painted = false;
  };
  std::array<Reach, kCatEllipsoids> reach_{};
  int levelOf(const Reach& reach, const Vec3& camera, double pixelsPerUnit) const;
  void sortBySize(const Vec3& camera, double pixelsPerUnit);
  int atLevel(int level) const;
  // The sphere each ellipsoid was drawn from last, the slots sorted by it and how many each
  // sphere drew; `widest_` the largest radius on screen, in pixels, each sphere is drawn at.
  std::array<std::uint8_t, kCatEllipsoids> levels_{};
  std::array<Instance, kCatEllipsoids> sorted_{};
  std::array<int, kSphereLevels> levelCounts_{};
  std::array<double, kSphereLevels> widest_{};
  bool sized_ = false;
  std::array<Instance, kCatTriangles> triangleSlots_{};
  Aabb extent_;
  int ellipsoids_ = 0, triangles_ = 0;
  bool changed_ = true;     // the slots wait to be uploaded
  bool coloured_ = false;  // the program holds the colours
  float white_, grey_, dark_, pink_, leaf_, gap_, mouth_, glow_;
  std::array<MeshData, kSphereLevels> spheres_;
  MeshData triangle_;
  struct Gpu;
  std::unique_ptr<Gpu> gpu_;
};

}  // namespace nook
