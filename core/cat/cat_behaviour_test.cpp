// The cat's life: routines planned on a snapshot, jumps that land where the plan said, requests
// that wait for a landing, and the status line's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "cat/cat.hpp"
#include "cat/cat_map.hpp"
#include "cat/cat_status.hpp"
#include "cat/cat_test_support.hpp"

namespace nook {
namespace {

using test::shippedCat;
constexpr double kTick = 1.0 / 60;

struct Life : ::testing::Test {
  RandomSource random;
  std::vector<Json> signals;
  std::unique_ptr<Cat> cat;

  void SetUp() override {
    random.seed(16);
    cat = std::make_unique<Cat>(shippedCat(), random, [this](const Json& s) { signals.push_back(s); });
  }
  // Ticks until a signal of the kind (with the field's value, when given) comes; its index.
  std::size_t until(const std::string& kind, const std::string& field = "", const Json& value = nullptr,
                    double seconds = 600) {
    const std::size_t from = signals.size();
    for (long i = std::lround(seconds * 60); i > 0; --i) {
      cat->update(kTick);
      for (std::size_t k = from; k < signals.size(); ++k)
        if (signals[k]["kind"] == kind && (field.empty() || signals[k][field] == value)) return k;
    }
    ADD_FAILURE() << "no " << kind << " " << field << " within " << seconds << " s";
    return signals.size();
  }
  std::deque<PlanStep> planFor(const std::string& id, const std::string& place) {
    const CatPlace& p = placeByName(shippedCat(), place);
    return CatRoutines(shippedCat()).plan(id, {p.surface, p.pos, p.heading}, random);
  }
};

std::vector<StepType> types(const std::deque<PlanStep>& plan) {
  std::vector<StepType> out;
  for (const auto& s : plan) out.push_back(s.type);
  return out;
}

TEST_F(Life, PlansForEachRoutineGoThereFirst) {
  using T = StepType;
  // Sunbathing from the basket: three legs to the rug, a turn, then activities on the rug.
  auto plan = planFor("sunbathe", "catbed");
  ASSERT_GE(plan.size(), 6u);
  const auto kinds = types(plan);
  EXPECT_EQ(std::vector<T>(kinds.begin(), kinds.begin() + 5), (std::vector<T>{T::walk, T::walk, T::walk, T::face, T::act}));
  EXPECT_EQ(plan[4].activity, Activity::groomFlank);
  EXPECT_EQ(plan.back().activity, Activity::stretch);

  // The hunt pounces 10 ahead of the rugHunt place, on the rug.
  plan = planFor("hunt", "front");
  const auto jump = std::find_if(plan.begin(), plan.end(), [](const PlanStep& s) { return s.type == T::jump; });
  ASSERT_NE(jump, plan.end());
  EXPECT_TRUE(jump->jump.pounce);
  EXPECT_NEAR(jump->jump.to[0], -14, 1e-9);
  EXPECT_NEAR(jump->jump.to[1], 43.4, 1e-9);
  EXPECT_NEAR(jump->jump.to[2], 61, 1e-9);
  EXPECT_EQ(jump->jump.prep, 1.9);
  EXPECT_EQ((jump - 1)->activity, Activity::hunt);

  // Hiding: to a door, straight under the bed, peek, straight back.
  plan = planFor("hide", "front");
  std::size_t peek = 0;
  while (plan[peek].activity != Activity::peek || plan[peek].type != T::act) ++peek;
  EXPECT_EQ(plan[peek - 1].type, T::face);
  EXPECT_EQ(plan[peek - 2].type, T::walk);
  EXPECT_EQ(plan[peek + 1].type, T::walk);
  EXPECT_EQ(plan[peek - 2].walk.to[1], plan[peek + 1].walk.to[1]);  // the door and the spot share z
  EXPECT_GE(plan[peek].dur, 180);
  EXPECT_LE(plan[peek].dur, 360);

  // The window: two jumps, the sill sequence fills its span exactly, never the same twice in a row.
  plan = planFor("window", "front");
  int jumps = 0;
  double span = 0;
  std::optional<Activity> last;
  for (const auto& s : plan) {
    jumps += s.type == T::jump;
    if (s.type != T::act) continue;
    span += s.dur;
    EXPECT_NE(last, std::optional(s.activity));
    last = s.activity;
    if (s.activity == Activity::sitStare) EXPECT_EQ(s.target, shippedCat().places.OUTSIDE_POINT);
  }
  EXPECT_EQ(jumps, 2);
  EXPECT_GE(span, 300 - 1e-9);
  EXPECT_LE(span, 600 + 1e-9);

  // Where it is: no walking at all.
  for (const char* id : {"groom", "scratch", "stretch", "rest"})
    for (const auto& s : planFor(id, "desk")) EXPECT_EQ(s.type, T::act) << id;
}

TEST_F(Life, NextRoutineByWeightUnlessTired) {
  CatRoutines r(shippedCat());
  EXPECT_EQ(r.next(0.2, "rest", random), "sleep");
  std::map<std::string, int> counts;
  for (int i = 0; i < 20000; ++i) counts[r.next(1, "sleep", random)]++;
  EXPECT_EQ(counts.count("sleep"), 0u);
  EXPECT_NEAR(counts["rest"] / 20000.0, 2.2 / 10.4, 0.01);
  EXPECT_NEAR(counts["hunt"] / 20000.0, 0.25 / 10.4, 0.005);
  for (int i = 0; i < 1000; ++i) EXPECT_NE(r.next(1, "rest", random), "rest");
}

TEST_F(Life, RequestedDeskJumpsUpAndLandsWhereThePlanSaid) {
  until("routine");  // the first chosen routine, after the wake
  cat->request("desk");
  const std::size_t routine = until("routine", "name", "desk", 1);
  EXPECT_LT(routine, signals.size());
  until("landed", "surface", "desk", 120);
  const CatState& s = cat->state();
  EXPECT_EQ(s.surface, "desk");
  ASSERT_TRUE(s.lastJump);
  // Along the heading it took off with, as far as the link's end was: within the turn's tolerance.
  EXPECT_NEAR(s.pos[0], -6, 0.5);
  EXPECT_NEAR(s.pos[2], 86, 0.5);
  EXPECT_EQ(s.pos[1], 22);
  // The landing shifted the body back into the landed frame: the stand stance on the desk.
  EXPECT_NEAR(s.values[param::hipF], -3, 0.3);
  EXPECT_NEAR(s.values[param::hipU], 5.7, 0.3);
  // Then it walks to the desk place and sits there (the turn after the walk drifts it on a little).
  until("step", "activity", "sit", 60);
  EXPECT_NEAR(s.pos[0], -12, 1);
  EXPECT_NEAR(s.pos[2], 88, 1);
  EXPECT_EQ(s.pos[1], 22);
}

TEST_F(Life, ARequestWaitsForTheLandingButCutsAWalkAtOnce) {
  until("routine");
  cat->request("desk");
  until("step", "type", "jump", 120);
  cat->request("stare");
  const std::size_t landed = until("landed", "surface", "desk", 10);
  const std::size_t routine = until("routine", "name", "stare", 1);
  EXPECT_LT(landed, routine);
  // Walking toward the front, a new request drops the leg on the next tick.
  until("step", "type", "walk", 60);
  cat->request("groom");
  cat->update(kTick);
  EXPECT_EQ(cat->state().routine, "groom");
  ASSERT_TRUE(cat->state().step);
}

TEST_F(Life, PlacingAndTheStatusLine) {
  cat->place("sill", "sitStare");
  CatState s = cat->state();
  s.routine = "window";
  CatStatusKeys k = catStatusKeys(s);
  EXPECT_EQ(k.doing, (std::vector<std::string>{"cat.staring.window", "cat.staring.default"}));
  EXPECT_EQ(k.where, (std::vector<std::string>{"cat.where.sill"}));

  s.surface = "floor";
  s.routine = "hide";
  s.step->type = StepType::walk;
  k = catStatusKeys(s);
  EXPECT_EQ(k.doing, (std::vector<std::string>{"cat.doing.walk", "cat.doing.sit"}));
  EXPECT_EQ(k.where, (std::vector<std::string>{"cat.where.hide", "cat.where.floor"}));
  s.step->type = StepType::spin;
  EXPECT_EQ(catStatusKeys(s).doing[0], "cat.doing.spin");  // no text of its own: falls back to sitting
  s.step.reset();
  EXPECT_EQ(catStatusKeys(s).doing[0], "cat.doing.sit");
}

}  // namespace
}  // namespace nook
