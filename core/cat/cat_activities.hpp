#pragma once
// What each activity does over time: its pose, the overrides laid over it and where the head
// looks, `t` seconds after the step began. Held looks and the grooming side live in the step.
#include "base/random.hpp"
#include "cat/cat_description.hpp"
#include "cat/cat_state.hpp"

namespace nook {

inline constexpr double kSettleFirst = 0.6;  // grooming and scratching start from a plain sit
inline constexpr Vec3 kPeekPoint = {0, 40, 20};

struct ActivityContext {
  const CatDescription& d;
  const CatState& cat;
  const Vec3& viewer;  // the viewer point, followed while it moves
  RandomSource& random;
};

StepResult activityFrame(const ActivityContext& x, Activity name, double t, PlanStep& step);

}  // namespace nook
