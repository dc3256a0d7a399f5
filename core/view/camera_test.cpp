// The camera's look limits, its springs and their settling, turning toward a heading, the zoom's
// bounds, and the look-closer views' fitting and blending.
#include "view/camera.hpp"

#include <gtest/gtest.h>

#include "content/json.hpp"
#include "view/focus_view.hpp"

namespace nook {
namespace {

TEST(Camera, PitchLimitsFollowTheRoomsLook) {
  struct Case {
    double maxPitch, asked, reached;
  };
  for (const auto& c : {Case{0, 40, 0}, Case{0, -40, 0}, Case{80, 85, 80}, Case{80, -50, -30}, Case{20, -25, -20},
                        Case{20, 10, 10}}) {
    Camera camera(77, c.maxPitch);
    camera.look(1, radians(c.asked));
    EXPECT_NEAR(degrees(camera.pitchTarget), c.reached, 1e-9) << c.maxPitch << " asked " << c.asked;
    EXPECT_EQ(camera.yawTarget, 1);
  }
}

TEST(Camera, SpringsSettleOnceAndUnwrappedYawFollowsThePlainDifference) {
  Camera camera(77, 80);
  camera.look(radians(200), radians(10));
  int steps = 0, settled = 0;
  while (steps < 600) settled += camera.smooth(1.0 / 60), ++steps;
  EXPECT_EQ(settled, 1);
  EXPECT_EQ(camera.yaw, radians(200));  // not wrapped to −160°
  EXPECT_FALSE(camera.smooth(1.0 / 60));

  Optics instant;
  instant.smooth = 0;
  camera.setOptics(instant);
  camera.look(0.5, 0);
  EXPECT_TRUE(camera.smooth(0.016));
  EXPECT_EQ(camera.yaw, 0.5);
}

TEST(Camera, TurnTowardMovesTheTargetAtTheTurningRatesTheShortWay) {
  Camera camera(77, 80);
  camera.look(0, radians(10));
  camera.smooth(10);
  const double remaining = camera.turnToward(radians(-170), 0.1);  // the short way is negative
  EXPECT_NEAR(camera.yawTarget, -0.24, 1e-12);
  EXPECT_NEAR(camera.pitchTarget, radians(10) - 0.12, 1e-12);
  EXPECT_NEAR(remaining, radians(-170) - camera.yaw, 1e-12);
  // Close to the goal it lands on it.
  camera.place({{0, 0}, 0, 0.01, 0});
  camera.turnToward(0.02, 1);
  EXPECT_NEAR(camera.yawTarget, 0.02, 1e-12);
}

TEST(Camera, ZoomStaysBetweenThirtyDegreesAndTheSetting) {
  Camera camera(77.3, 0);
  camera.setZoom(10);
  EXPECT_EQ(camera.fov(), 30);
  camera.setZoom(120);
  EXPECT_EQ(camera.fov(), 77.3);
  Optics narrow;
  narrow.fov = 60;
  camera.setZoom(40);
  camera.setOptics(narrow);  // a new setting drops the zoom
  EXPECT_FALSE(camera.zoom());
  camera.setZoom(70);
  EXPECT_EQ(camera.fov(), 60);
}

// A room with one object and one area view, measured through the base lens.
RoomDescription focusRoom() {
  const Lighting lighting{2.7, 42, 0.35, 0.2, 10, 0.05};
  return schema::validate(roomDescriptionSchema(lighting), parseJson(R"({
    "id": "t", "name": "T", "facing": 0, "camera": {"fov": 77.31961650818019, "center": [80, 56]}, "lights": {},
    "focus": {"box": {"yaw": 20, "pitch": 10, "fill": 0.5},
              "near": {"yaw": 0, "pitch": 0, "distance": 30, "also": ["box"]},
              "pane": {"yaw": 0, "pitch": 0, "cover": true, "area": {"min": [-20, -30, 100], "max": [20, 0, 100]}}},
    "objects": [{"id": "box", "parts": [{"shape": "disc", "center": [10, 40], "y": -10, "inner": 0, "outer": 6,
                                         "face": {"layers": [{"color": "wood"}]}}]}]})"));
}

struct Focus : ::testing::Test {
  RoomDescription room = focusRoom();
  Mat4 projection = projectionOf(Lens{{160, 144}, {160, 144}, {80, 56}, 77.31961650818019, false});
  MeasureFrame measure = [this](const std::vector<Vec3>& points, const Pose& pose) {
    return measureFrame(projection, points, pose);
  };
};

TEST_F(Focus, PosesFillTheirShareAndCentreThePoints) {
  const auto box = focusPose(room, "box", measure);
  ASSERT_TRUE(box);
  const FrameMeasure m = measure(focusPoints(room, "box"), *box);
  EXPECT_NEAR(m.span, 0.5, 0.03);  // the recentring follows the passes
  EXPECT_NEAR(m.centre[0], 0, 0.01);
  EXPECT_NEAR(m.centre[1], 0, 0.01);

  // With `cover` the smaller extent overfills the screen by 4%.
  const FrameMeasure pane = measure(focusPoints(room, "pane"), *focusPose(room, "pane", measure));
  EXPECT_NEAR(pane.cover, 1.04, 0.01);

  // A set distance skips the fitting but the view is still recentred.
  const auto near = focusPose(room, "near", measure);
  ASSERT_TRUE(near);
  const FrameMeasure n = measure(focusPoints(room, "near"), *near);
  EXPECT_NEAR(n.centre[0], 0, 0.01);
  EXPECT_NEAR(n.centre[1], 0, 0.01);
  EXPECT_FALSE(focusPose(room, "missing", measure));
}

TEST_F(Focus, EnteringHoldingAndLeavingHalfWay) {
  FocusController focus(room, measure);
  const Pose own{{0, 10}, 0, 0, 0};
  EXPECT_EQ(focus.pose(own).eye, own.eye);
  focus.start("missing", own);
  EXPECT_FALSE(focus.active());

  focus.start("box", own);
  EXPECT_EQ(focus.focused(), "box");
  EXPECT_FALSE(focus.step(0.35));
  const Pose half = focus.pose(own);
  EXPECT_NEAR(half.yaw, radians(20) / 2, 1e-9);  // smoothstep(0.5) is 0.5

  // Leaving half-way blends back from the half-way pose, another full 0.7 s.
  focus.leave(own);
  EXPECT_FALSE(focus.focused());
  EXPECT_TRUE(focus.active());
  EXPECT_NEAR(focus.pose(own).yaw, half.yaw, 1e-12);
  EXPECT_FALSE(focus.step(0.69));
  const auto left = focus.step(0.02);
  ASSERT_TRUE(left);
  EXPECT_FALSE(left->target);
  EXPECT_FALSE(focus.active());

  focus.start("box", own);
  EXPECT_FALSE(focus.step(0.5));
  const auto reached = focus.step(0.5);
  ASSERT_TRUE(reached);
  EXPECT_EQ(reached->target, "box");
  EXPECT_FALSE(focus.step(1));  // held: no second signal
  EXPECT_NEAR(focus.pose(own).yaw, radians(20), 1e-12);
}

}  // namespace
}  // namespace nook
