#pragma once
// The routines the cat chooses among when its plan runs out, and the plans they expand into,
// built on a snapshot of where the cat is.
#include <deque>
#include <string>
#include <vector>

#include "base/random.hpp"
#include "cat/cat_description.hpp"
#include "cat/cat_navigation.hpp"
#include "cat/cat_state.hpp"

namespace nook {

inline constexpr std::array<const char*, 14> kRoutineIds = {"sleep",   "stare", "window", "desk",    "sunbathe",
                                                             "hunt",    "explore", "bed", "groom",  "scratch",
                                                             "books",   "stretch", "hide", "rest"};
bool isRoutineId(const std::string& id);

// One option of an activity sequence: its weight and how long it lasts when drawn.
struct SequenceOption {
  Activity activity;
  double weight;
  double fixed = 0;           // seconds, or 0 for a span
  double spanMin = 0, spanMax = 0;
  bool doubled = false;       // one span drawn and doubled
  std::optional<Vec3> target;  // a fixed look point for the activity
};

// Activities filling exactly `span` seconds, never the same one twice in a row.
void activitySequence(std::deque<PlanStep>& plan, double span, const std::vector<SequenceOption>& options,
                      RandomSource& random);

class CatRoutines {
 public:
  explicit CatRoutines(const CatDescription& d) : d_(d) {}
  // Sleep when tired, else a weighted draw among the others, never the current one.
  std::string next(double energy, const std::string& current, RandomSource& random) const;
  std::deque<PlanStep> plan(const std::string& id, const NavSnapshot& snapshot, RandomSource& random) const;

 private:
  const CatDescription& d_;
};

PlanStep actStep(Activity a, double dur);

}  // namespace nook
