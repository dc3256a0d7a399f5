#pragma once
// The cat object: its state, one tick in a fixed order, its body model and its placing. Routines
// become plans of steps; this object runs the steps, and a routine table (`CatRoutines`) says
// which plan comes next.
#include <functional>
#include <memory>
#include <string>

#include "base/random.hpp"
#include "cat/cat_description.hpp"
#include "cat/cat_rig.hpp"
#include "cat/cat_routines.hpp"
#include "cat/cat_state.hpp"
#include "content/json.hpp"

namespace nook {

class Cat {
 public:
  using Sink = std::function<void(const Json&)>;
  // In the basket, curled, energy 0.6, about to sleep 7 s and wake for 10 s.
  Cat(const CatDescription& d, RandomSource& random, Sink sink);

  const CatState& state() const { return s_; }
  const CatDescription& description() const { return d_; }
  // One tick; dt is first limited to the cat's longest step.
  void update(double dt);
  // The body of this moment; refreshes the point the cat looks from.
  const CatModel& model();
  // At once at a place, doing an activity, settled two seconds into it.
  void place(const std::string& placeName, const std::string& activityName);
  // Asks for a routine; a word that is no routine id is ignored.
  void request(const std::string& id);
  // The viewer point that watching activities follow.
  void setViewer(const Vec3& point) { viewer_ = point; }
  const Vec3& viewer() const { return viewer_; }
  // What automation reads: routine, surface, step type, activity, position, heading, energy.
  Json summary() const;

 private:
  void nextStep();
  StepResult runStep(double dt);
  void signal(Json s) const;

  const CatDescription& d_;
  RandomSource& random_;
  Sink sink_;
  CatRoutines routines_;
  CatState s_;
  Vec3 viewer_;
  CatModel model_;
};

}  // namespace nook
