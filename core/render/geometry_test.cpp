// The shape builders, the heading transform and the part bounds.
#include "render/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace nook {
namespace {

void expectNear(const Vec3& a, const Vec3& b, double eps = 1e-5) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], eps) << "component " << i;
}

Part partOf(Shape shape) { return Part{std::move(shape), {}, ShadowCast::both}; }

TEST(Geometry, QuadPiecesAroundTheHole) {
  // The door opening: the bottom band is empty, so top band, left and right remain, in order.
  const auto pieces = quadPieces({{0.25, 0, 0.453125, 0.6458333333333334}});
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], (Vec4{0, 0.6458333333333334, 1, 1}));
  EXPECT_EQ(pieces[1], (Vec4{0, 0, 0.25, 0.6458333333333334}));
  EXPECT_EQ(pieces[2], (Vec4{0.453125, 0, 1, 0.6458333333333334}));
  EXPECT_TRUE(quadPieces({{0, 0, 1, 1}}).empty());
  EXPECT_EQ(quadPieces({}).size(), 1u);
  EXPECT_EQ(quadPieces({{0.2, 0.2, 0.4, 0.4}}).size(), 4u);
  EXPECT_EQ(buildQuad({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {{0, 0, 1, 1}}}).vertexCount(), 0u);
}

TEST(Geometry, QuadCornersNormalAndTexture) {
  const auto mesh = buildQuad({{1, 2, 3}, {4, 0, 0}, {0, 0, 2}, {}});
  ASSERT_EQ(mesh.vertexCount(), 6u);
  // Corners (0,0), (1,0), (1,1) of the first triangle, in the renderer frame (y and z negated).
  expectNear(mesh.position(0), {1, -2, -3});
  expectNear(mesh.position(1), {5, -2, -3});
  expectNear(mesh.position(2), {5, -2, -5});
  // u × v = x × z = −y in the room frame: facing up, +y in the renderer frame.
  expectNear(mesh.normal(0), {0, 1, 0});
  EXPECT_EQ(mesh.vertices[kVertexFloats + 6], 1.f);
  EXPECT_EQ(mesh.vertices[kVertexFloats + 7], 0.f);
  // A degenerate quad keeps a zero normal.
  expectNear(buildQuad({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {}}).normal(0), {0, 0, 0});
}

TEST(Geometry, TubeRimsNormalsAndBounds) {
  TubeShape t{{10, 20}, 2, 4.0, 10, 20, true};
  const auto mesh = buildTube(t);
  EXPECT_EQ(mesh.vertexCount(), std::size_t(kTubeSegments) * 6);
  // First vertex: top rim at angle 0, normal pointing at the axis.
  expectNear(mesh.position(0), {12, -10, -20});
  expectNear(mesh.normal(0), {-1, 0, 0});
  expectNear(mesh.position(2), toRenderer({10 + 4 * std::cos(2 * kPi / 72), 20, 20 + 4 * std::sin(2 * kPi / 72)}));
  t.inward = false;
  expectNear(buildTube(t).normal(0), {1, 0, 0});
  const auto bounds = partBounds(partOf(t));
  ASSERT_EQ(bounds.size(), 2u);
  EXPECT_EQ(bounds[0], (Vec3{6, 10, 16}));
  EXPECT_EQ(bounds[1], (Vec3{14, 20, 24}));
}

TEST(Geometry, DiscFacesUpWithPlanarTexture) {
  const auto mesh = buildDisc({{2, 3}, 5, 0, 4});
  EXPECT_EQ(mesh.vertexCount(), std::size_t(kTubeSegments) * 6);
  expectNear(mesh.position(0), {2, -5, -3});  // the inner ring collapses to the centre
  expectNear(mesh.normal(0), {0, 1, 0});
  // The outer point at angle 0 (x = cx + ro) has u = 1, v = 0.5.
  EXPECT_NEAR(mesh.vertices[5 * kVertexFloats + 6], 1.0, 1e-6);
  EXPECT_NEAR(mesh.vertices[5 * kVertexFloats + 7], 0.5, 1e-6);
}

TEST(Geometry, RoundedBoxRadiusTurnAndBounds) {
  EXPECT_EQ(roundingRadius({{0, 0, 0}, {1, 4, 1}, 0.8, {}, {}, {}}), 0.5);
  // A plain box: every vertex on the box's surface.
  const auto plain = buildRounded({{0, 0, 0}, {2, 4, 6}, 0, {}, {}, {}});
  EXPECT_EQ(plain.vertexCount(), 6u * 9 * 9 * 6);
  for (std::size_t v = 0; v < plain.vertexCount(); ++v) {
    const Vec3 p = plain.position(v);
    EXPECT_LE(std::fabs(p[0]), 1 + 1e-6);
    EXPECT_LE(std::fabs(p[1]), 2 + 1e-6);
    EXPECT_LE(std::fabs(p[2]), 3 + 1e-6);
  }
  // Roll tips +x down (room y grows), then yaw sends +x toward +z.
  RoundedShape bar{{0, 0, 0}, {10, 0.1, 0.1}, 0, 0.0, kPi / 2, {}};
  const auto rolled = buildRounded(bar);
  double maxY = -1e9;
  for (std::size_t v = 0; v < rolled.vertexCount(); ++v) maxY = std::max(maxY, -rolled.position(v)[1]);
  EXPECT_NEAR(maxY, 5, 0.06);
  bar.roll.reset();
  bar.yaw = kPi / 2;
  const auto yawed = buildRounded(bar);
  double maxZ = -1e9;
  for (std::size_t v = 0; v < yawed.vertexCount(); ++v) maxZ = std::max(maxZ, -yawed.position(v)[2]);
  EXPECT_NEAR(maxZ, 5, 0.06);
  // Bounds: the unrounded corners turned by yaw only.
  const auto bounds = partBounds(partOf(RoundedShape{{1, 2, 3}, {2, 4, 6}, 0.5, kPi / 2, 1.0, {}}));
  ASSERT_EQ(bounds.size(), 8u);
  expectNear(bounds[0], {1 + 3, 0, 3 - 1});  // (sx, sz) = (−1, −1), sy = −1
  expectNear(bounds[1], {1 + 3, 4, 3 - 1});
}

TEST(Geometry, EllipsoidSeedsTurnsAndMerging) {
  EXPECT_DOUBLE_EQ(ellipsoidSeed(0), std::fabs(std::fmod(std::sin(12.9898) * 43758.5453, 1.0)));
  EXPECT_DOUBLE_EQ(ellipsoidSeed(1), std::fabs(std::fmod(std::sin(25.9796) * 43758.5453, 1.0)));
  EllipsoidsShape e;
  e.items = {{{0, 0, 0}, {1, 1, 1}, {}, {}}, {{10, 0, 0}, {3, 1, 1}, {}, kPi / 2}};
  const auto mesh = buildEllipsoids(e);
  const std::size_t perItem = (kLeafAround + 1) * (kLeafRings + 1);
  ASSERT_EQ(mesh.vertexCount(), 2 * perItem);
  EXPECT_EQ(mesh.indices.size(), 2u * 3 * (kLeafAround * 2 * (kLeafRings - 1)));
  EXPECT_FLOAT_EQ(mesh.seed(0), float(ellipsoidSeed(0)));
  EXPECT_FLOAT_EQ(mesh.seed(perItem), float(ellipsoidSeed(1)));
  // A positive tilt raises +x: the long axis of the second item stands upright. With 5 rings the
  // widest ones lie at 0.4π and 0.6π from the pole.
  double top = -1e9, side = 0;
  for (std::size_t v = perItem; v < 2 * perItem; ++v) {
    top = std::max(top, double(mesh.position(v)[1]));
    side = std::max(side, std::fabs(double(mesh.position(v)[0]) - 10));
  }
  EXPECT_NEAR(top, 3 * std::sin(0.4 * kPi), 1e-5);
  EXPECT_NEAR(side, 1, 1e-5);
  const auto bounds = partBounds(partOf(e));
  ASSERT_EQ(bounds.size(), 4u);
  EXPECT_EQ(bounds[2], (Vec3{7, -3, -3}));
  EXPECT_EQ(bounds[3], (Vec3{13, 3, 3}));
}

TEST(Geometry, HeadingTransform) {
  expectNear(worldToRoom({1, 0, 0}, 0, {0, 0, 0}), {-1, 0, 0});  // west lands left of a north view
  expectNear(worldToRoom({0, 0, 1}, 90, {0, 0, 0}), {1, 0, 0});  // south lands right of an east view
  expectNear(worldToRoom({3, 4, 5}, 180, {0, 0, 0}), {3, 4, 5});
  expectNear(worldToRoom({3, 4, 5}, 180, {1, 1, 1}), {2, 3, 4});
  // The renderer-frame matrix does to renderer points what the map does to room points.
  const Vec3 origin{5, -2, 7};
  for (double facing : {0.0, 37.0, 90.0, 180.0, 271.5}) {
    const Mat4 m = headingMatrix(facing, origin);
    for (const Vec3& w : {Vec3{1, 2, 3}, Vec3{-4, 0, 9}})
      expectNear(transformPoint(m, toRenderer(w)), toRenderer(worldToRoom(w, facing, origin)));
  }
}

}  // namespace
}  // namespace nook
