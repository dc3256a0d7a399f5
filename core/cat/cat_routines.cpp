#include "cat/cat_routines.hpp"

#include <algorithm>

namespace nook {
namespace {

constexpr double kTired = 0.25;

// The routines of this table with their weights, in routine-id order.
struct Weighted {
  const char* id;
  double weight;
};
constexpr std::array<Weighted, 4> kInPlace = {{{"groom", 0.6}, {"scratch", 0.3}, {"stretch", 0.4}, {"rest", 2.2}}};

}  // namespace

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
    remaining -= d;
    last = chosen->activity;
  }
}

std::string CatRoutines::next(double energy, const std::string& current, RandomSource& random) const {
  if (energy < kTired) return "sleep";
  double total = 0;
  std::vector<const Weighted*> candidates;
  for (const auto& w : kInPlace)
    if (current != w.id) candidates.push_back(&w), total += w.weight;
  if (candidates.empty()) return "sleep";
  double a = random.next() * total;
  for (const auto* c : candidates) {
    a -= c->weight;
    if (a <= 0) return c->id;
  }
  return candidates.front()->id;
}

std::deque<PlanStep> CatRoutines::plan(const std::string& id, RandomSource& random) const {
  std::deque<PlanStep> p;
  using A = Activity;
  if (id == "groom") {
    p.push_back(actStep(A::washFace, 7));
    p.push_back(actStep(A::groomFlank, 6));
  } else if (id == "scratch") {
    p.push_back(actStep(A::lookAround, 3));
    p.push_back(actStep(A::scratchEar, 3.2));
    p.push_back(actStep(A::washFace, 5.6));
  } else if (id == "stretch") {
    p.push_back(actStep(A::stretch, 5.4));
    p.push_back(actStep(A::yawn, 4));
  } else if (id == "sleep") {
    // Where it is until it can walk to its basket.
    p.push_back(actStep(A::knead, random.uniform(3, 4.5)));
    p.push_back(actStep(A::sleep, random.uniform(900, 2400)));
    p.push_back(actStep(A::wake, 10));
  } else {
    // rest, and every routine that needs to go somewhere first.
    activitySequence(p, random.uniform(180, 480),
                     {{A::loaf, 2, 0, 60, 150}, {A::sleep, 1.5, 0, 90, 300}, {A::washFace, 0.6, 6.2},
                      {A::groomFlank, 0.5, 6}, {A::lookAround, 0.6, 4}},
                     random);
  }
  (void)d_;
  return p;
}

}  // namespace nook
