// The lens: focal length, the principal point at other image shapes, and the camera's turn senses.
#include "view/projection.hpp"

#include <gtest/gtest.h>

namespace nook {
namespace {

TEST(Projection, PrincipalPointKeepsTheComposition) {
  Lens lens{{160, 144}, {160, 144}, {80, 56}, 77.31961650818019, false};
  EXPECT_NEAR(focalLength(160, lens.fov), 100, 1e-9);
  struct Case {
    ImageSize internal;
    Vec2 point;
  };
  for (const auto& c : {Case{{160, 144}, {80, 56}}, Case{{200, 144}, {100, 56}}, Case{{160, 244}, {80, 91}},
                        Case{{160, 100}, {80, 34}}}) {
    lens.internal = c.internal;
    const auto p = principalPoint(lens);
    EXPECT_NEAR(p[0], c.point[0], 1e-9) << c.internal.width << "x" << c.internal.height;
    EXPECT_NEAR(p[1], c.point[1], 1e-9) << c.internal.width << "x" << c.internal.height;
  }
  lens.centred = true;
  EXPECT_EQ(principalPoint(lens), (Vec2{80, 50}));
}

TEST(Projection, TheProjectionPutsThePrincipalPointAtTheViewAxis) {
  const Lens lens{{160, 144}, {200, 160}, {80, 56}, 77.31961650818019, false};
  const Mat4 m = projectionOf(lens);
  const auto [cx, cy] = principalPoint(lens);
  const Vec3 ahead = projectPoint(m, {0, 0, -10});
  EXPECT_NEAR((ahead[0] + 1) / 2 * 200, cx, 1e-9);
  EXPECT_NEAR((1 - ahead[1]) / 2 * 160, cy, 1e-9);
  // One unit right at distance f·n... a point 1 unit right at 100 units lies f/100 pixels right.
  const Vec3 right = projectPoint(m, {1, 0, -100});
  EXPECT_NEAR((right[0] + 1) / 2 * 200 - cx, 1, 1e-9);
}

TEST(Projection, YawTurnsLeftAndPitchLooksUp) {
  const double q = kPi / 2;
  // Renderer-frame forward of the camera is its −z column.
  auto forward = [](const Pose& p) {
    const Mat4 m = cameraTransform(p);
    return toRenderer(Vec3{-m[8], -m[9], -m[10]});  // back into the room frame
  };
  auto near = [](const Vec3& a, const Vec3& b) { return distance(a, b) < 1e-9; };
  EXPECT_TRUE(near(forward({{0, 0}, 0, 0, 0}), {0, 0, 1}));
  EXPECT_TRUE(near(forward({{0, 0}, 0, q, 0}), {-1, 0, 0}));  // positive yaw looks toward −x
  EXPECT_TRUE(near(forward({{0, 0}, 0, 0, q / 2}), viewDirection(0, q / 2)));
  EXPECT_LT(forward({{0, 0}, 0, 0, q / 2})[1], 0);  // up is −y in the room frame
  EXPECT_TRUE(near(forward({{0, 0}, 0, 0.7, -0.3}), viewDirection(0.7, -0.3)));
  EXPECT_EQ(cameraRoomPosition({{3, 4}, 5, 0, 0}), (Vec3{3, 5, 4}));
}

}  // namespace
}  // namespace nook
