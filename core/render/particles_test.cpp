// Falling leaves and rain and snow: emitters, counts, motion, renewal and the instances drawn.
#include "render/particles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/json.hpp"

namespace nook {
namespace {

const Lighting kLighting{2.7, 42, 0.35, 0.2, 10, 0.05};

// Radius 0 makes every leaf start exactly at its emitter's centre, so tests can predict positions.
// The two colour names alternate, which puts emitters 0 and 2 in one colour group.
std::vector<LeafEmitter> emittersOfSize(std::size_t n, double size) {
  std::vector<LeafEmitter> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = {i % 2 ? "treeLeaf" : "leaf", {double(i) * 10, -20, 150}, 0, size};
  return out;
}

RandomSource seeded(double seed) {
  RandomSource r;
  r.seed(seed);
  return r;
}

// Of the room's three parts two are foliage, and the world adds one more, so three emitters are
// expected, the room's first.
TEST(LeafEmitters, OnePerFoliagePartOfTheRoomAndOfTheWorldUnderTheHeading) {
  const auto room = schema::validate(roomDescriptionSchema(kLighting), parseJson(R"({
    "id": "r", "name": "R", "facing": 90, "camera": {"fov": 77, "center": [80, 56]}, "lights": {},
    "objects": [{"id": "tree", "parts": [
      {"shape": "ellipsoids", "foliage": true, "face": {"layers": [{"color": "treeLeaf"}]},
       "items": [{"center": [0, -10, 100], "radii": [4, 2, 4]}, {"center": [10, -20, 100], "radii": [2, 2, 2]}]},
      {"shape": "ellipsoids", "face": {"layers": [{"color": "treeLeaf"}]},
       "items": [{"center": [0, 0, 0], "radii": [1, 1, 1]}]},
      {"shape": "ellipsoids", "foliage": true, "face": {"layers": [{"texture": "textures/leaf.png"}]},
       "items": [{"center": [5, 5, 5], "radii": [3, 3, 3]}]}]}]})"));
  WorldDescription world;
  world.objects.push_back(schema::validate(roomObjectSchema(), parseJson(R"({"id": "street-tree", "parts": [
      {"shape": "ellipsoids", "foliage": true, "face": {"layers": [{"color": "leafD"}]},
       "items": [{"center": [30, -40, 200], "radii": [6, 6, 6]}]}]})")));
  const auto e = leafEmitters(room, &world);
  ASSERT_EQ(e.size(), 3u) << "the part without foliage sheds nothing";
  EXPECT_EQ(e[0].colour, "treeLeaf");
  EXPECT_EQ(e[0].center, (Vec3{5, -15, 100}));
  // The item centres lie at x 0 and 10, each 5 from the mean; their difference in height must not
  // count.
  EXPECT_DOUBLE_EQ(e[0].radius, 0.7 * 5);
  // Radii along x of 4 and 2 average 3, so the size is the diameter 6.
  EXPECT_DOUBLE_EQ(e[0].size, 2 * 3);
  EXPECT_DOUBLE_EQ(e[0].drop, 360);
  EXPECT_EQ(e[1].colour, "") << "a texture layer gives no colour";
  EXPECT_EQ(e[2].colour, "leafD");
  // The room sets a facing but no origin, so the expected centre is turned by 90 about a zero
  // origin.
  EXPECT_EQ(e[2].center, worldToRoom({30, -40, 200}, 90, {0, 0, 0}));
}

TEST(Leaves, TheCountFollowsTheFallingShareWithTheEmittersInTurn) {
  Particles p(emittersOfSize(8, 4));
  auto r = seeded(1);
  p.step(0.016, {}, 0.6, Precip::none, 0, r);
  ASSERT_EQ(p.leaves().size(), 192u);
  for (std::size_t i = 0; i < p.leaves().size(); ++i) ASSERT_EQ(p.leaves()[i].emitter, i % 8);
  const Vec3 oldest = p.leaves()[0].position;
  p.step(0.016, {}, 0.25, Precip::none, 0, r);
  ASSERT_EQ(p.leaves().size(), 80u) << "round(8 × 40 × 0.25)";
  // Size 4 falls at 60 units a second, 0.96 in this step. The comparison needs a leaf that does
  // not start again here, which the fixed seed settles.
  EXPECT_EQ(p.leaves()[0].position[1], oldest[1] + 30 * 2 * 0.016) << "the newest went, the oldest stayed";
  p.step(0.016, {}, 0, Precip::none, 0, r);
  EXPECT_TRUE(p.leaves().empty());
  // Also covers the remainder by the number of emitters, which must not be reached when there are
  // none.
  Particles bare({});
  bare.step(0.016, {}, 1, Precip::none, 0, r);
  EXPECT_TRUE(bare.leaves().empty()) << "no foliage, no leaves";
}

TEST(Leaves, AddedLeavesAreSpreadOverTheirFallSoTheyDoNotFallInLockstep) {
  Particles p(emittersOfSize(8, 4));
  auto r = seeded(2);
  // A step of zero length fills the list without moving anything, so the starting spread can be
  // read as it was drawn.
  p.step(0, {}, 1, Precip::none, 0, r);
  double lo = 1e9, hi = -1e9;
  for (const auto& leaf : p.leaves()) {
    lo = std::min(lo, leaf.dropped), hi = std::max(hi, leaf.dropped);
    ASSERT_DOUBLE_EQ(leaf.position[1], -20 + leaf.dropped) << "a radius of 0 starts every leaf at the centre";
  }
  // With 320 leaves drawn evenly over 0 to 360, some should land close to both ends.
  EXPECT_LT(lo, 20);
  EXPECT_GT(hi, 340);
}

TEST(Leaves, FallAtTheirSizesSpeedDriftWithTheWindAndStartAgainAtTheirTree) {
  Particles p(emittersOfSize(1, 4));  // o = 2: 60 units a second
  auto r = seeded(3);
  const Vec3 wind{5, 0, -2};
  p.step(0, wind, 1, Precip::none, 0, r);
  // Copied, because the next step changes the leaf in place.
  const Leaf before = p.leaves()[0];
  p.step(0.5, wind, 1, Precip::none, 0, r);
  const Leaf& after = p.leaves()[0];
  // A leaf that began past 330 would start again in this half second, and the formulas below would
  // not apply.
  if (before.dropped + 30 <= 360) {
    // The swing is worked out from the distance fallen before the step, as the simulation does it.
    const double c = std::sin(before.dropped * 0.15 + before.phase) * 8 * 2;
    EXPECT_DOUBLE_EQ(after.dropped, before.dropped + 30);
    EXPECT_DOUBLE_EQ(after.position[1], before.position[1] + 30);
    EXPECT_NEAR(after.position[0], before.position[0] + (5 * 0.6 * 2 + c * std::cos(before.phase)) * 0.5, 1e-9);
    EXPECT_NEAR(after.position[2], before.position[2] + (-2 * 0.6 * 2 + c * std::sin(before.phase)) * 0.5, 1e-9);
    EXPECT_NEAR(after.turn, before.turn + before.spin * 0.5, 1e-12);
  }
  // Past 360 units a leaf starts again at its emitter.
  for (int i = 0; i < 40; ++i) {
    const double was = p.leaves()[0].dropped;
    p.step(0.5, {}, 1, Precip::none, 0, r);
    const Leaf& leaf = p.leaves()[0];
    if (was + 30 > 360) {
      // The overshoot is not carried over: the renewed leaf is exactly at its start and does not
      // move again in that step.
      EXPECT_EQ(leaf.dropped, 0);
      EXPECT_EQ(leaf.position, (Vec3{0, -20, 150}));
      return;
    }
  }
  FAIL() << "the leaf never started again";
}

TEST(Drops, TheCountFollowsTheKindAndTheIntensity) {
  struct Case {
    Precip kind;
    double intensity;
    std::size_t count;
  };
  // Half of rain's 420 is 210. None must stay empty even at full intensity, both in the list and
  // in the drawn count.
  for (const auto& c : {Case{Precip::rain, 0.5, 210}, Case{Precip::rain, 0, 0}, Case{Precip::rain, 1, 420},
                        Case{Precip::snow, 1, 360}, Case{Precip::none, 1, 0}}) {
    Particles p({});
    auto r = seeded(4);
    p.step(0.016, {}, 0, c.kind, c.intensity, r);
    EXPECT_EQ(p.drops().size(), c.count);
    EXPECT_EQ(p.dropCount(c.kind), int(c.count));
  }
}

TEST(Drops, AnotherKindReplacesEveryDropAtOnceSpreadOverTheBoxHeight) {
  Particles p({});
  auto r = seeded(5);
  // A second and a half of rain, about 397 units of fall, so the drops are well under way before
  // the kind changes.
  for (int i = 0; i < 30; ++i) p.step(0.05, {}, 0, Precip::rain, 0.6, r);
  p.step(0.05, {}, 0, Precip::snow, 0.6, r);
  ASSERT_EQ(p.drops().size(), 216u);
  EXPECT_EQ(p.dropCount(Precip::rain), 0);
  int lowerHalf = 0;
  for (const auto& d : p.drops()) {
    ASSERT_EQ(d.kind, Precip::snow);
    // New snow already moves in the step that makes it, so sway may carry it up to 14 × 0.05 = 0.7
    // past the sides. Without wind, z stays within the box.
    ASSERT_GE(d.position[0], -200 - 14 * 0.05);
    ASSERT_LE(d.position[0], 200 + 14 * 0.05);
    ASSERT_GE(d.position[2], 115);
    ASSERT_LE(d.position[2], 340);
    // -25 is the middle of the box from -380 to 330. About half of the 216 drops should lie below
    // it, and 60 leaves wide room for chance.
    lowerHalf += d.position[1] > -25;
  }
  EXPECT_GT(lowerHalf, 60) << "not all from the top";
}

TEST(Drops, DriftWithTheWindAndRainLeansAlongItsMotion) {
  const Vec3 wind{5, 0, 0};
  for (Precip kind : {Precip::rain, Precip::snow}) {
    Particles p({});
    auto r = seeded(6);
    p.step(0, wind, 0, kind, 1, r);
    const auto before = p.drops();
    p.step(0.1, wind, 0, kind, 1, r);
    int moved = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
      const Vec3 d = p.drops()[i].position - before[i].position;
      if (d[1] < 0) continue;  // started again at the top
      ++moved;
      if (kind == Precip::rain) {
        // Rain takes a quarter of the wind, 5 × 0.25 = 1.25 units a second, and has no sway.
        ASSERT_NEAR(d[0], 1.25 * 0.1, 1e-9);
        ASSERT_NEAR(d[1], 265 * 0.1, 1e-9);
      } else {
        // Snow takes 0.7 of the wind, 3.5 a second, and its sway adds up to 14 either way, hence
        // the wide tolerance.
        ASSERT_NEAR(d[0], 3.5 * 0.1, 14 * 0.1 + 1e-9);
        ASSERT_NEAR(d[1], 32 * 0.1, 1e-9);
      }
      ASSERT_NEAR(d[2], 0, 1e-9);
    }
    // In 0.1 seconds rain falls 26.5 of the box's 710 units, so only a few drops start again; this
    // guards against skipping nearly all.
    EXPECT_GT(moved, 300);
  }
  // The streak turns about the viewing axis by atan2(1.25, 265), about 0.27°.
  Particles p({});
  auto r = seeded(6);
  p.step(0.016, wind, 0, Precip::rain, 1, r);
  const float* m = p.dropInstances(Precip::rain);
  // The first column of a column-major matrix holds the cosine and sine of the lean, and elements
  // 12 to 14 hold the position.
  EXPECT_NEAR(std::atan2(m[1], m[0]) * 180 / kPi, 0.2703, 0.0005);
  const Vec3 at = toRenderer(p.drops()[0].position);
  EXPECT_NEAR(m[12], at[0], 1e-3);
  EXPECT_NEAR(m[13], at[1], 1e-3);
  EXPECT_NEAR(m[14], at[2], 1e-3);
}

TEST(Drops, ADropThatLeavesTheBoxStartsAgainAtTheTop) {
  Particles p({});
  auto r = seeded(7);
  p.step(0, {}, 0, Precip::rain, 1, r);
  p.step(3, {}, 0, Precip::rain, 1, r);  // 795 units: past the bottom whatever the start
  // An exact match works because a renewed drop is not moved until the next step.
  for (const auto& d : p.drops()) ASSERT_EQ(d.position[1], -380);
  Particles blown({});
  blown.step(0, {}, 0, Precip::snow, 1, r);
  // Even a drop from the left edge at -200 ends near 290, past the right limit of 250, whatever
  // its sway.
  blown.step(1, {700, 0, 0}, 0, Precip::snow, 1, r);  // 490 units sideways
  for (const auto& d : blown.drops()) ASSERT_EQ(d.position[1], -380) << "out of the box sideways";
}

TEST(Particles, ClearEmptiesEverythingAndASeededSourceRepeatsTheSameRun) {
  auto run = [](Particles& p, RandomSource& r) {
    for (int i = 0; i < 20; ++i) p.step(0.05, {3, 0, 1}, 0.5, Precip::snow, 0.7, r);
  };
  Particles a(emittersOfSize(3, 2)), b(emittersOfSize(3, 2));
  // Each run has its own source with the same seed; sharing one would give the second run later
  // numbers.
  auto ra = seeded(9), rb = seeded(9);
  run(a, ra);
  run(b, rb);
  ASSERT_EQ(a.leaves().size(), b.leaves().size());
  for (std::size_t i = 0; i < a.leaves().size(); ++i) ASSERT_EQ(a.leaves()[i].position, b.leaves()[i].position);
  for (std::size_t i = 0; i < a.drops().size(); ++i) ASSERT_EQ(a.drops()[i].position, b.drops()[i].position);

  a.clear();
  EXPECT_TRUE(a.leaves().empty());
  EXPECT_TRUE(a.drops().empty());
  // The drawn counts must be zero at once, without a step in between.
  EXPECT_EQ(a.dropCount(Precip::snow), 0);
  for (std::size_t c = 0; c < a.leafColours().size(); ++c) EXPECT_EQ(a.leafCount(c), 0);
}

TEST(Particles, LeavesAreDrawnByColourWithRoomForEveryLeaf) {
  Particles p(emittersOfSize(3, 2));  // leaf, treeLeaf, leaf
  ASSERT_EQ(p.leafColours(), (std::vector<std::string>{"leaf", "treeLeaf"}));
  EXPECT_EQ(p.leafCapacity(), 120);
  // Capacity never falls below one, even without emitters.
  EXPECT_EQ(Particles({}).leafCapacity(), 1);
  auto r = seeded(10);
  p.step(0.016, {}, 0.5, Precip::none, 0, r);  // 60 leaves: emitters 0, 1, 2 in turn
  // Each of the three emitters has 20 leaves, and the first and third share a colour, which gives
  // 40 and 20.
  EXPECT_EQ(p.leafCount(0), 40);
  EXPECT_EQ(p.leafCount(1), 20);
  // The first leaf's instance: placed at it, scaled by its emitter's size.
  const float* m = p.leafInstances(0);
  const Vec3 at = toRenderer(p.leaves()[0].position);
  EXPECT_NEAR(m[12], at[0], 1e-3);
  EXPECT_NEAR(m[13], at[1], 1e-3);
  EXPECT_NEAR(m[14], at[2], 1e-3);
  // Rotation keeps a column's length, so the first column measures the scale alone: the emitter's
  // size, 2.
  EXPECT_NEAR(std::hypot(m[0], m[1], m[2]), 2, 1e-5);
}

}  // namespace
}  // namespace nook
