#include "cat/cat_steering.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "cat/cat_test_support.hpp"

namespace nook {
namespace {

using test::shippedCat;

// The body's turning and walking springs on a flat floor.
class FlatMover : public CatMover {
 public:
  Vec3 p{0, 44, 0};
  double h = 0, v = 0, vVel = 0, w = 0, wVel = 0, low = 0;
  const Vec3& pos() const override { return p; }
  double heading() const override { return h; }
  double speed() const override { return v; }
  double omega() const override { return w; }
  double crawl() const override { return low; }
  void move(double turn, double speedTarget, double dt) override {
    const auto& cat = shippedCat().tuning.CAT;
    const Spring a = springStep(w, turn, wVel, cat.turnSmooth, dt);
    w = a.value, wVel = a.velocity;
    const Spring b = springStep(v, speedTarget, vVel, cat.speedSmooth, dt);
    v = b.value, vVel = b.velocity;
    h = wrapAngle(h + w * dt);
    p[0] += std::cos(h) * v * dt;
    p[2] += std::sin(h) * v * dt;
  }
};

constexpr double kDt = 1.0 / 60;

TEST(CatSteering, TurnCommandIsClampedGain) {
  EXPECT_DOUBLE_EQ(turnCommand(shippedCat(), 0.25), 0.8);
  EXPECT_DOUBLE_EQ(turnCommand(shippedCat(), 3), 2);
  EXPECT_DOUBLE_EQ(turnCommand(shippedCat(), -3), -2);
}

TEST(CatSteering, WalkStandsUpThenArrivesAndBrakes) {
  const auto& d = shippedCat();
  FlatMover body;
  WalkLeg leg{{20, 0}};
  SteerContext c{0, false, false, kDt};
  int ticks = 0;
  SteerResult r;
  for (; ticks < 2000; ++ticks, c.stepT += kDt) {
    r = walkStep(d, leg, body, c);
    if (c.stepT < 0.5) {
      EXPECT_EQ(r.pose, CatPose::STAND);
      EXPECT_EQ(body.p[0], 0);
    }
    if (r.done) break;
  }
  ASSERT_TRUE(r.done);
  EXPECT_TRUE(leg.arrived);
  EXPECT_LT(std::abs(body.p[0] - 20), 1);  // braking from the last leg's crawl
  EXPECT_LT(body.v, 0.35);
  EXPECT_LE(std::abs(body.p[2]), 1e-9);
}

TEST(CatSteering, ChainedLegEndsAtTheCornerWithoutSlowing) {
  const auto& d = shippedCat();
  FlatMover body;
  body.v = 8.5;
  WalkLeg leg{{10, 0}};
  SteerContext c{0, true, true, kDt};
  SteerResult r;
  for (int i = 0; i < 600 && !(r = walkStep(d, leg, body, c)).done; ++i) c.stepT += kDt;
  ASSERT_TRUE(r.done);
  EXPECT_LT(10 - body.p[0], 3);
  EXPECT_GT(10 - body.p[0], 2.5);
  EXPECT_GT(body.v, 8);
}

TEST(CatSteering, TargetBehindIsTurnedToOnTheSpot) {
  const auto& d = shippedCat();
  FlatMover body;
  WalkLeg leg{{-10, 0.5}};
  SteerContext c{0, true, false, kDt};
  walkStep(d, leg, body, c);
  EXPECT_EQ(body.v, 0);
  EXPECT_GT(body.w, 0);
  // Under a low ceiling the same walk goes slower.
  FlatMover free, low;
  low.low = 1;
  WalkLeg a{{30, 0}}, b{{30, 0}};
  for (int i = 0; i < 60; ++i) walkStep(d, a, free, c), walkStep(d, b, low, c);
  EXPECT_NEAR(low.v / free.v, 0.55, 0.02);
}

TEST(CatSteering, FaceAndSpin) {
  const auto& d = shippedCat();
  FlatMover body;
  EXPECT_TRUE(faceStep(d, 0, CatPose::STAND, body, kDt).done);  // already facing, at rest

  body.h = 1;
  int ticks = 0;
  while (!faceStep(d, -2, CatPose::SIT, body, kDt).done && ticks < 1000) ++ticks;
  EXPECT_NEAR(body.h, -2, 0.04);
  EXPECT_LT(ticks, 300);

  FlatMover spinner;
  Spin spin{1, 0};
  double fastest = 0, start = spinner.h;
  SteerResult r;
  for (ticks = 0; ticks < 2000 && !(r = spinStep(d, spin, spinner, kDt)).done; ++ticks)
    fastest = std::max(fastest, spinner.w);
  ASSERT_TRUE(r.done);
  EXPECT_NEAR(spin.turned, 2 * kPi, 0.07);
  EXPECT_NEAR(wrapAngle(spinner.h - start), 0, 0.07);
  EXPECT_LE(fastest, 1.4 + 1e-9);
  EXPECT_GT(fastest, 1.3);
  EXPECT_EQ(r.set.value[param::hipU], 5.3);
}

}  // namespace
}  // namespace nook
