#include "cat/cat_routines.hpp"

#include <algorithm>

namespace nook {

bool isRoutineId(const std::string& id) {
  return std::find(kRoutineIds.begin(), kRoutineIds.end(), id) != kRoutineIds.end();
}

PlanStep actStep(Activity a, double dur) {
  PlanStep s;
  s.type = StepType::act;
  s.activity = a;
  s.dur = dur;
  return s;
}

void activitySequence(std::deque<PlanStep>& plan, double span, const std::vector<SequenceOption>& options,
                      RandomSource& random) {
  double remaining = span, total = 0;
  for (const auto& o : options) total += o.weight;
  std::optional<Activity> last;
  while (remaining > 0) {
    double a = random.next() * total;
    const SequenceOption* chosen = &options.front();
    for (const auto& o : options) {
      a -= o.weight;
      if (a <= 0) {
        chosen = &o;
        break;
      }
    }
    if (last && chosen->activity == *last && options.size() > 1) continue;
    double rule = chosen->fixed;
    if (rule == 0) {
      rule = random.uniform(chosen->spanMin, chosen->spanMax);
      if (chosen->doubled) rule *= 2;
    }
    const double d = std::min(remaining, rule);
    plan.push_back(actStep(chosen->activity, d));
    plan.back().target = chosen->target;
    remaining -= d;
    last = chosen->activity;
  }
}

}  // namespace nook
