#include "cat/cat_jumps.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "base/error.hpp"
#include "cat/cat_test_support.hpp"

namespace nook {
namespace {

using test::shippedCat;

// A cat standing in its STAND pose at `pos`, feet on the ground at their rest points.
TakeOffBody standingBody() {
  const Params& p = shippedCat().pose(CatPose::STAND);
  TakeOffBody b{p[param::hipF], p[param::hipU], p[param::shU], p[param::spine], {}};
  b.footLocal = {Vec3{p[param::flf], p[param::flu], p[param::fls]}, Vec3{p[param::frf], p[param::fru], p[param::frs]},
                 Vec3{p[param::hlf], p[param::hlu], p[param::hls]}, Vec3{p[param::hrf], p[param::hru], p[param::hrs]}};
  return b;
}

JumpOrder linkOrder(int index) {
  const CatLink& l = shippedCat().places.LINKS[index];
  return {l.end, l.edge, l.final, shippedCat().places.JUMP.prep, l.to, false};
}

Flight linkFlight(int index) {
  return buildFlight(shippedCat(), linkOrder(index), shippedCat().places.LINKS[index].start, standingBody());
}

double linkHeading(int index) {
  const CatLink& l = shippedCat().places.LINKS[index];
  return std::atan2(l.end[2] - l.start[2], l.end[0] - l.start[0]);
}

JumpOrder pounceOrder() {
  const auto& j = shippedCat().places.JUMP;
  return {{-14, 43.4, 61}, 0, FinalStance::stand, j.pouncePrep, "floor", true};
}

// Content position of a foot given in the cat frame.
Vec3 footInContent(const Vec3& pos, double h, const Vec3& local) {
  return {pos[0] + local[0] * std::cos(h) - local[2] * std::sin(h), pos[1] - local[1],
          pos[2] + local[0] * std::sin(h) + local[2] * std::cos(h)};
}

TEST(CatJumps, KindFollowsRiseAndPounce) {
  const auto& d = shippedCat();
  EXPECT_EQ(jumpKind(d, false, 2.9), JumpKind::hop);
  EXPECT_EQ(jumpKind(d, false, 3), JumpKind::up);
  EXPECT_EQ(jumpKind(d, false, -3), JumpKind::down);
  EXPECT_EQ(jumpKind(d, false, -2.9), JumpKind::hop);
  EXPECT_EQ(jumpKind(d, true, 20), JumpKind::hop);
}

TEST(CatJumps, EveryLinkHasItsKindAndTiming) {
  struct Case {
    int link;
    JumpKind kind;
    double total;
  };
  // Up: 0.6 + 0.16 + (0.1 + 0.008 R) + 0.2 + 0.4; down: 0.6 + 0.22 + (0.2 + 0.022 D) + 0.16 + 0.4;
  // the sill and desk differ by 6, a plain up or down jump.
  const Case cases[] = {
      {0, JumpKind::up, 1.636},  {1, JumpKind::down, 1.58 + 0.022 * 21.4}, {2, JumpKind::up, 1.508},
      {3, JumpKind::down, 1.712}, {4, JumpKind::up, 1.628},                 {5, JumpKind::down, 1.58 + 0.022 * 20.4},
  };
  for (const auto& c : cases) {
    const Flight f = linkFlight(c.link);
    EXPECT_EQ(f.kind, c.kind) << c.link;
    EXPECT_NEAR(f.total, c.total, 1e-9) << c.link;
    EXPECT_EQ(f.keys.front().t, 0);
    for (std::size_t i = 1; i < f.keys.size(); ++i) EXPECT_GT(f.keys[i].t, f.keys[i - 1].t) << c.link;
  }
  // Onto the desk the front paws reach the edge at 1.036 s; the head follows the landing point
  // only while they reach for it.
  const Flight up = linkFlight(0);
  EXPECT_NEAR(up.rise, 22, 1e-12);
  EXPECT_NEAR(up.keys[3].t, 1.036, 1e-12);
  EXPECT_FALSE(sampleJump(shippedCat(), up.keys, 0.7).contact);
  EXPECT_TRUE(sampleJump(shippedCat(), up.keys, 0.8).contact);
}

TEST(CatJumps, AnEdgeMeasuredFromTheLinkStaysWhereItIsWhereverTheCatTakesOff) {
  // Onto the desk from 0.84 beyond the link's start (a walk that braked past it): the front paws
  // still come down the same distance past the desk's front edge, and the shadow moves over at it.
  const auto& d = shippedCat();
  const CatLink& l = d.places.LINKS[0];
  JumpOrder o = linkOrder(0);
  o.measuredFrom = l.start;
  const double h = linkHeading(0);
  for (const double past : {-0.6, 0.0, 0.84}) {
    const Vec3 from = l.start + Vec3{std::cos(h), 0, std::sin(h)} * past;
    const Flight f = buildFlight(d, o, from, standingBody());
    EXPECT_NEAR(f.edge, l.edge - past, 1e-9) << past;
    EXPECT_NEAR(f.keys[3].feet[leg::fl].f + past, l.edge + 1.4, 1e-9) << past;  // front paws on the top
  }
  // Without a point it was measured from, the edge is from wherever the cat is.
  EXPECT_EQ(buildFlight(d, linkOrder(0), l.start + Vec3{0, 0, 1}, standingBody()).edge, l.edge);
}

TEST(CatJumps, SamplesPassThroughTheKeysAndFeetDoNotSlide) {
  const auto& d = shippedCat();
  const Flight f = linkFlight(1);
  for (std::size_t i = 0; i + 1 < f.keys.size(); ++i) {
    const JumpSample s = sampleJump(d, f.keys, f.keys[i].t);
    EXPECT_NEAR(s.hips.f, f.keys[i].hips.f, 1e-9) << i;
    EXPECT_NEAR(s.sh.u, f.keys[i].sh.u, 1e-9) << i;
    EXPECT_NEAR(s.feet[leg::fl].u, f.keys[i].feet[leg::fl].u, 1e-9) << i;
  }
  // The hind feet stay planted from the take-off crouch into the lean: they do not move at all.
  const double t1 = f.keys[1].t, t2 = f.keys[2].t;
  for (double t = t1; t < t2; t += 0.02) {
    const JumpSample s = sampleJump(d, f.keys, t);
    EXPECT_NEAR(s.feet[leg::hl].f, -4, 1e-9);
    EXPECT_NEAR(s.feet[leg::hl].u, 0, 1e-9);
  }
  // A foot that leaves its foothold starts with no speed: a tiny step after t1 barely moves it.
  const double eps = 1e-3;
  const JumpSample s = sampleJump(d, f.keys, t1 + eps);
  EXPECT_NEAR(s.feet[leg::fl].f, f.keys[1].feet[leg::fl].f, 1e-4);
  // After the last key the sample is the last key.
  const JumpSample end = sampleJump(d, f.keys, f.total + 5);
  EXPECT_EQ(end.pose, CatPose::STAND);
  EXPECT_EQ(end.hips.f, f.keys.back().hips.f);
  EXPECT_THROW(sampleJump(d, {f.keys[0]}, 0), Error);
}

TEST(CatJumps, PounceKeepsTheHindFeetDownAndReachesItsApex) {
  const auto& d = shippedCat();
  const JumpOrder o = pounceOrder();
  const Flight f = buildFlight(d, o, {-24, 43.4, 61}, standingBody());
  EXPECT_EQ(f.kind, JumpKind::hop);
  EXPECT_NEAR(f.length, 10, 1e-12);
  EXPECT_NEAR(f.total, 2.87, 1e-9);
  EXPECT_EQ(f.keys[1].pose, CatPose::CROUCH);
  EXPECT_NEAR(f.keys[3].hips.u, 8.1, 1e-12);
  EXPECT_NEAR(f.keys[3].sh.u, 8.3, 1e-12);
  for (double t = f.keys[1].t; t < f.keys[2].t - 1e-9; t += 0.01) {
    const JumpSample s = sampleJump(d, f.keys, t);
    EXPECT_TRUE(s.feet[leg::hl].planted && s.feet[leg::hr].planted) << t;
  }
  // A full wiggle in the long crouch, nothing once airborne; an ordinary jump barely twitches.
  EXPECT_NEAR(jumpFrame(d, f, o, 1.0).wiggle, 1, 1e-9);
  EXPECT_EQ(jumpFrame(d, f, o, 0.1).wiggle, 0);
  EXPECT_EQ(jumpFrame(d, f, o, o.prep + 0.01).wiggle, 0);
  const Flight up = linkFlight(0);
  EXPECT_NEAR(jumpFrame(d, up, linkOrder(0), 0.45).wiggle,
              0.3 * smoothstep(0.25 / 0.3) * (1 - smoothstep((0.45 - 0.35) / 0.2)), 1e-9);
}

TEST(CatJumps, FrameLeavesTheGroundAtTakeOffAndMovesTheShadowOverTheEdge) {
  const auto& d = shippedCat();
  const JumpOrder o = linkOrder(1);  // desk down to the floor, edge 3 ahead
  const Flight f = linkFlight(1);
  EXPECT_TRUE(jumpFrame(d, f, o, 0.59).grounded);
  EXPECT_FALSE(jumpFrame(d, f, o, 0.6).grounded);
  bool sawDesk = false, sawFloor = false;
  for (double t = 0; t < f.total; t += 0.01) {
    const JumpFrame r = jumpFrame(d, f, o, t);
    const double middle = (r.sample.hips.f + r.sample.sh.f) / 2;
    EXPECT_EQ(r.shadowGround, middle > 3 ? f.toGround : f.fromGround) << t;
    (r.shadowGround == 22 ? sawDesk : sawFloor) = true;
    EXPECT_NEAR(r.direct[3], std::hypot(r.sample.sh.f - r.sample.hips.f, r.sample.sh.u - r.sample.hips.u), 1e-12);
    EXPECT_EQ(r.look.has_value(), !r.sample.contact);
    EXPECT_FALSE(r.done);
  }
  EXPECT_TRUE(sawDesk && sawFloor);
  EXPECT_TRUE(jumpFrame(d, f, o, f.total).done);
}

TEST(CatJumps, LandingMovesTheCatWithoutMovingTheBodyOnScreen) {
  const auto& d = shippedCat();
  for (int link = 0; link < int(d.places.LINKS.size()); ++link) {
    const Flight f = linkFlight(link);
    const double h = linkHeading(link);
    const JumpFrame last = jumpFrame(d, f, linkOrder(link), f.total);
    const Landing l = landing(f, h);
    EXPECT_NEAR(l.pos[0], d.places.LINKS[link].end[0], 1e-9) << link;
    EXPECT_NEAR(l.pos[2], d.places.LINKS[link].end[2], 1e-9) << link;
    EXPECT_EQ(l.pos[1], f.toGround);
    for (int i = 0; i < 4; ++i) {
      const auto& foot = last.sample.feet[i];
      const Vec3 before = footInContent(f.from, h, {foot.f, foot.u, foot.side});
      const Vec3 after = footInContent(l.pos, h, l.footLocal[i]);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(before[k], after[k], 1e-9) << link << " foot " << i;
    }
  }
  // On the desk the cat stands in the stand stance, shifted back by the jump.
  const Flight up = linkFlight(0);
  const JumpFrame end = jumpFrame(d, up, linkOrder(0), up.total);
  const Landing l = landing(up, linkHeading(0));
  EXPECT_NEAR(end.direct[0] - l.length, -3, 1e-9);
  EXPECT_NEAR(end.direct[1] - l.rise, 5.7, 1e-9);
  EXPECT_NEAR(end.direct[2] - l.rise, 5.9, 1e-9);
  EXPECT_NEAR(l.footLocal[leg::fl][0], 4.3, 1e-9);
  EXPECT_NEAR(l.footLocal[leg::fl][1], 0, 1e-9);
  EXPECT_NEAR(l.footLocal[leg::hr][2], -1.3, 1e-9);
  EXPECT_THROW(landing(Flight{}, 0), Error);
}

}  // namespace
}  // namespace nook
