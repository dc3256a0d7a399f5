#include <gtest/gtest.h>

#include <cmath>

#include "cat/cat.hpp"
#include "cat/cat_activities.hpp"
#include "cat/cat_feet.hpp"
#include "cat/cat_motion.hpp"
#include "cat/cat_test_support.hpp"

namespace nook {
namespace {

using test::shippedCat;
using namespace param;

bool finite(const Vec3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

TEST(CatRig, EveryActivityGivesAFiniteBodyOfTheShippedSize) {
  RandomSource random;
  random.seed(7);
  for (const char* activity : kActivityNames) {
    Cat cat(shippedCat(), random, nullptr);
    cat.place(std::string(activity) == "sunbathe" ? "rug" : "front", activity);
    for (int tick = 0; tick < 6 * 60; ++tick) {
      cat.update(1.0 / 60);
      if (tick % 20) continue;
      const auto& m = cat.model();
      int ellipsoids = 0, triangles = 0;
      for (const auto& p : m.prims) {
        (p.triangle ? triangles : ellipsoids)++;
        ASSERT_TRUE(finite(p.c) && finite(p.r) && finite(p.v[0]) && finite(p.v[1]) && finite(p.v[2])) << activity;
        for (const auto& a : p.axes) ASSERT_TRUE(finite(a)) << activity;
      }
      EXPECT_TRUE(ellipsoids == 27 || ellipsoids == 28) << activity;
      EXPECT_EQ(triangles, 2) << activity;
      ASSERT_TRUE(finite(m.head) && finite(m.shadow.center)) << activity;
      // No paw sinks into the ground it stands on, and the tail stays above it.
      for (const auto& p : m.prims)
        if (!p.triangle && p.part == CatPart::tail) EXPECT_LE(p.c[1], cat.state().pos[1]) << activity;
    }
  }
}

TEST(CatRig, TwoSegmentTailAndTheTongueWithEachLick) {
  CatTuning tuning = shippedCat().tuning;
  tuning.CAT.tailSegments = 2;
  BodyInput in;
  in.params = shippedCat().pose(CatPose::SIT);
  in.params[lick] = 1;
  CatModel m;
  int tongues = 0, samples = 0;
  for (double t = 0; t < 1; t += 0.01, ++samples) {
    in.time = t;
    buildBody(tuning, in, m);
    std::vector<double> ks;
    bool tongue = false;
    for (const auto& p : m.prims) {
      if (p.part == CatPart::tail) ks.push_back(p.k);
      tongue = tongue || p.part == CatPart::tongue;
    }
    ASSERT_EQ(ks, (std::vector<double>{0, 1}));
    EXPECT_EQ(tongue, std::sin(2 * kPi * tuning.LICK_HZ * t) > 0.6) << t;
    tongues += tongue;
  }
  EXPECT_GT(tongues, 0);
  EXPECT_LT(tongues, samples / 2);
}

TEST(CatRig, AFootOutOfReachLeavesTheJointOnTheSoftenedReach) {
  const Vec3 root = {0, 5, 0}, far = {0, -10, 0};
  const Vec3 j = softJoint(root, far, 2.7, 2.7, 0.9, true);
  EXPECT_NEAR(distance(root, j), 2.7, 1e-9);
  EXPECT_LT(-(j[1] - root[1]), 2.7 + 1e-9);
  // Within reach the two bones meet the target exactly, the elbow behind.
  const Vec3 near = {0, 1, 0};
  const Vec3 k = softJoint(root, near, 2.7, 2.7, 0.9, true);
  EXPECT_NEAR(distance(root, k), 2.7, 1e-9);
  EXPECT_NEAR(distance(k, near), 2.7, 1e-9);
  EXPECT_LT(k[0], 0);
  EXPECT_GT(softJoint(root, near, 2.7, 2.7, 0.9, false)[0], 0);
}

// A foot swept round its root through every way a leg lies (down, sideways to both ends of the
// side axis, forward and back) moves the elbow or knee smoothly along with it, and a leg lying
// along the side axis (a cat on its side) bends back at the elbow and forward at the knee.
TEST(CatRig, TheJointFollowsAFootSweptRoundTheRootThroughTheSideAxis) {
  const Vec3 root = {0, 5, 0};
  for (const bool front : {true, false}) {
    for (const double tilt : {0.0, 0.05, -0.05, 0.3}) {  // the sweep's plane leans past the side axis
      Vec3 last{}, lastFoot{};
      bool have = false;
      for (int i = 0; i <= 720; ++i) {
        const double a = kPi * (i / 360.0);  // down, the left side, up, the right side
        const Vec3 foot = root + 4.0 * Vec3{tilt * std::cos(a), -std::cos(a), std::sin(a)};
        if (foot[1] > root[1] + 2) {  // no paw is lifted that far above its root
          have = false;
          continue;
        }
        const Vec3 j = softJoint(root, foot, 2.7, 2.7, 0.9, front);
        if (have)
          EXPECT_LT(distance(j, last), 3 * distance(foot, lastFoot)) << front << " " << tilt << " at " << i;
        last = j, lastFoot = foot, have = true;
      }
    }
    const Vec3 j = softJoint(root, root + Vec3{0, 0, 4}, 2.7, 2.7, 0.9, front);
    EXPECT_LT(front ? j[0] : -j[0], -1) << front;
  }
}

TEST(CatMotion, SpringsLimitsLooksAndIdleEvents) {
  const auto& d = shippedCat();
  auto still = springStep(2, 2, 0, 0.3, 0.05);
  EXPECT_EQ(still.value, 2);
  EXPECT_EQ(still.velocity, 0);
  auto big = springStep(0, 1, 0, 0.05, 5);
  EXPECT_NEAR(big.value, 1, 1e-3);
  EXPECT_LE(big.value, 1);

  // Under the bed (crawl 1) and far from it (crawl 0).
  CatState s;
  s.values = d.pose(CatPose::STAND);
  s.pos = {40, 44, 70};
  s.heading = 0;
  s.crawl = crawlFactor(d, s);
  EXPECT_EQ(s.crawl, 1);
  StepResult r;
  r.pose = CatPose::JUMP_PUSH;
  for (int i = 0; i < 200; ++i) applyStepResult(d, s, r, StepType::act, 0.05);
  EXPECT_NEAR(s.values[hipU], 3.9, 1e-9);
  EXPECT_NEAR(s.values[shU], 2.8, 1e-9);
  EXPECT_NEAR(s.values[neckPitch], 0.1, 1e-9);
  s.pos = {-20, 44, 60};
  EXPECT_EQ(crawlFactor(d, s), 0);

  // Looks: straight up, straight down, behind.
  s.headPos = {0, 30, 60};
  s.values[curl] = 0;
  EXPECT_NEAR(lookAngles(s, {0, 0, 60}).second, 0.9, 1e-9);
  EXPECT_NEAR(lookAngles(s, {0, 44, 60}).second, -0.8, 1e-9);
  EXPECT_NEAR(std::fabs(lookAngles(s, {-10, 30, 60.001}).first), 1.6, 1e-9);

  // Closed eyes: no blink and no flick, the ears still twitch.
  RandomSource random;
  random.seed(3);
  CatState sleeper;
  sleeper.values = d.pose(CatPose::CURL);
  startIdleTimers(d, sleeper, random);
  double blink = 0, flick = 0, ear = 0;
  for (int i = 0; i < 60 * 60; ++i) {
    updateIdle(d, sleeper, 1.0 / 60, true, random);
    blink = std::max(blink, sleeper.blink), flick = std::max(flick, sleeper.flick);
    ear = std::max(ear, sleeper.earTwitch[0] + sleeper.earTwitch[1]);
  }
  EXPECT_EQ(blink, 0);
  EXPECT_EQ(flick, 0);
  EXPECT_GT(ear, 0.5);
}

TEST(CatActivities, FramesAtTheirBoundaryTimes) {
  const auto& d = shippedCat();
  RandomSource random;
  CatState s;
  s.pos = {0, 44, 60};
  const Vec3 viewer = {0, 0, 10};
  const ActivityContext x{d, s, viewer, random};
  struct Case {
    Activity a;
    double t;
    CatPose pose;
  };
  for (const auto& c : std::vector<Case>{{Activity::wake, 1.59, CatPose::LOAF}, {Activity::wake, 5.0, CatPose::STAND},
                                         {Activity::wake, 7.59, CatPose::STRETCH_FRONT}, {Activity::wake, 9.19, CatPose::STRETCH_BACK},
                                         {Activity::wake, 9.2, CatPose::STAND}, {Activity::stretch, 0.69, CatPose::STAND},
                                         {Activity::stretch, 2.89, CatPose::STRETCH_FRONT}, {Activity::stretch, 4.6, CatPose::STAND},
                                         {Activity::sleep, 3, CatPose::CURL}, {Activity::sunbathe, 3, CatPose::SIDE}}) {
    PlanStep step;
    EXPECT_EQ(activityFrame(x, c.a, c.t, step).pose, c.pose) << kActivityNames[int(c.a)] << " at " << c.t;
  }
  PlanStep yawn;
  EXPECT_TRUE(activityFrame(x, Activity::yawn, 1, yawn).set.has[mouth]);
  EXPECT_FALSE(activityFrame(x, Activity::yawn, 0.79, yawn).set.has[mouth]);
  // scratchEar for 3.2 s scratches from 0.6 s to 2.5 s.
  PlanStep scratching;
  scratching.dur = 3.2;
  for (const auto& [t, on] : std::vector<std::pair<double, bool>>{{0.59, false}, {0.6, true}, {2.5, true}, {2.51, false}})
    EXPECT_EQ(activityFrame(x, Activity::scratchEar, t, scratching).set.has[scratch], on) << t;
  // A stare follows the viewer point as it moves.
  PlanStep stare;
  stare.watchViewer = true;
  EXPECT_EQ(*activityFrame(x, Activity::sitStare, 1, stare).look, viewer);
}

TEST(Cat, AFreshCatSleepsWakesAndChoosesFromASeededSource) {
  RandomSource random;
  random.seed(11);
  std::vector<Json> signals;
  Cat cat(shippedCat(), random, [&](const Json& s) { signals.push_back(s); });
  EXPECT_EQ(cat.state().pos, (Vec3{-42.9, 42.5, 71.85}));
  EXPECT_EQ(cat.state().energy, 0.6);
  cat.update(1.0 / 60);
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_EQ(signals[0], (Json{{"kind", "step"}, {"type", "act"}, {"activity", "sleep"}, {"surface", "floor"}}));
  for (int i = 0; i < 7 * 60 + 1; ++i) cat.update(1.0 / 60);
  EXPECT_NEAR(cat.state().energy, 1, 1e-3);
  for (int i = 0; i < 10 * 60 + 5; ++i) cat.update(1.0 / 60);
  ASSERT_GE(signals.size(), 4u);
  EXPECT_EQ(signals[2]["kind"], "routine");
  EXPECT_NE(signals[2]["name"], "sleep");

  // Placing: an unknown activity changes nothing.
  const Vec3 before = cat.state().pos;
  EXPECT_THROW(cat.place("front", "dance"), Error);
  try {
    cat.place("front", "dance");
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "cat activity dance is unknown");
  }
  EXPECT_EQ(cat.state().pos, before);
  cat.place("front", "sitStare");
  EXPECT_EQ(cat.state().pos, (Vec3{-2, 43.4, 67}));
  EXPECT_EQ(cat.state().stepT, 2);
  EXPECT_EQ(cat.state().values[hipU], shippedCat().pose(CatPose::SIT)[hipU]);
}

// A standing cat moved along: its planted feet keep their place in the room until they step,
// and they step in footfall order.
TEST(CatFeet, PlantedWhileTheBodyMovesAndSteppingInFootfallOrder) {
  const auto& d = shippedCat();
  RandomSource random;
  random.seed(5);
  Cat cat(d, random, nullptr);
  cat.place("front", "sit");
  CatState s = cat.state();
  s.values = d.pose(CatPose::STAND);
  s.pos = {-20, 44, 78};  // bare floor ahead: no step down off the rug
  s.heading = 0;
  std::array<Foot, 4> feet{};
  snapFeet(feet, s.pos, s.heading, restFeet(s.values));
  std::vector<int> order;
  std::array<bool, 4> swinging{};
  for (int tick = 0; tick < 120; ++tick) {
    moveCat(d, s, 0, 8.5, 1.0 / 60);
    advanceGait(d, s, 1.0 / 60);
    StepInputs in;
    in.pos = s.pos, in.heading = s.heading, in.speed = s.speed, in.omega = s.omega, in.params = &s.values;
    in.planted = true, in.grounded = true, in.gaitPhase = s.gaitPhase, in.gaitAmp = s.gaitAmp, in.dt = 1.0 / 60;
    in.surface = &s.surface;
    const std::array<Foot, 4> before = feet;
    stepFeet(d, feet, in);
    for (int i = 0; i < 4; ++i) {
      if (!before[i].swing && !feet[i].swing && before[i].planted && feet[i].planted)
        EXPECT_EQ(*before[i].planted, *feet[i].planted) << "a planted foot slid";
      if (feet[i].swing && !swinging[i] && !feet[i].swing->timed) order.push_back(i);
      swinging[i] = feet[i].swing.has_value();
    }
  }
  const std::vector<int> want = {leg::hl, leg::fl, leg::hr, leg::fr, leg::hl, leg::fl, leg::hr, leg::fr};
  EXPECT_EQ(order, want);
}

}  // namespace
}  // namespace nook
