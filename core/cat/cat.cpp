#include "cat/cat.hpp"

#include <algorithm>

#include "base/error.hpp"
#include "cat/cat_activities.hpp"
#include "cat/cat_feet.hpp"
#include "cat/cat_map.hpp"
#include "cat/cat_motion.hpp"
#include "cat/cat_plan_steps.hpp"

namespace nook {
namespace {

constexpr double kPlacedHold = 600, kPlacedSettled = 2;
// A doze during another routine gives back this many times what its own time awake would have
// drained; only the long sleep of the sleep routine refreshes the cat fully, so it does tire.
constexpr double kDozeGain = 1;

bool plantedPose(const CatDescription& d, CatPose p) {
  const auto& list = d.tuning.PLANTED_POSES;
  return std::find(list.begin(), list.end(), p) != list.end();
}

}  // namespace

std::optional<Activity> activityNamed(const std::string& name) {
  for (std::size_t i = 0; i < kActivityNames.size(); ++i)
    if (name == kActivityNames[i]) return Activity(i);
  return std::nullopt;
}

const char* stepTypeName(StepType t) {
  switch (t) {
    case StepType::walk: return "walk";
    case StepType::face: return "face";
    case StepType::spin: return "spin";
    case StepType::jump: return "jump";
    case StepType::act: return "act";
  }
  return "act";
}

Cat::Cat(const CatDescription& d, RandomSource& random, Sink sink)
    : d_(d), random_(random), sink_(std::move(sink)), routines_(d), viewer_(d.places.CAMERA_POINT) {
  const CatPlace& bed = placeByName(d_, "catbed");
  s_.values = d_.pose(CatPose::CURL);
  s_.pos = bed.pos;
  s_.heading = bed.heading;
  s_.surface = bed.surface;
  s_.shadowGround = bed.pos[1];
  s_.headPos = bed.pos - Vec3{0, 8, 0};
  startIdleTimers(d_, s_, random_);
  s_.plan = {actStep(Activity::sleep, 7), actStep(Activity::wake, 10)};
  // The body is rebuilt each frame into buffers sized once.
  model_.prims.reserve(48);
}

void Cat::signal(Json s) const {
  if (sink_) sink_(s);
}

void Cat::request(const std::string& id) {
  if (isRoutineId(id)) s_.request = id;
}

void Cat::nextStep() {
  if (s_.request) {
    s_.plan = routines_.plan(*s_.request, {s_.surface, s_.pos, s_.heading}, random_);
    s_.routine = *s_.request;
    s_.request.reset();
    signal(Json{{"kind", "routine"}, {"name", s_.routine}});
  }
  if (s_.plan.empty()) {
    s_.routine = routines_.next(s_.energy, s_.routine, random_);
    s_.plan = routines_.plan(s_.routine, {s_.surface, s_.pos, s_.heading}, random_);
    signal(Json{{"kind", "routine"}, {"name", s_.routine}});
  }
  if (s_.plan.empty()) throw Error("cat routine " + s_.routine + " has no steps");
  s_.step = std::move(s_.plan.front());
  s_.plan.pop_front();
  s_.stepT = 0;
  signal(Json{{"kind", "step"},
              {"type", stepTypeName(s_.step->type)},
              {"activity", s_.step->type == StepType::act ? Json(kActivityNames[int(s_.step->activity)]) : Json(nullptr)},
              {"surface", s_.surface}});
}

StepResult Cat::runStep(double dt) {
  PlanStep& step = *s_.step;
  if (step.type != StepType::act) return runMotionStep(d_, s_, step, dt);
  // An activity: the cat brakes to a stop and keeps following the ground.
  moveCat(d_, s_, 0, 0, dt);
  StepResult r = activityFrame({d_, s_, viewer_, random_}, step.activity, s_.stepT, step);
  r.done = s_.stepT >= step.dur;
  if (r.done && step.activity == Activity::sleep)
    s_.energy = s_.routine == "sleep" ? 1 : std::min(1.0, s_.energy + kDozeGain * d_.tuning.CAT.energyDrain * step.dur);
  return r;
}

void Cat::update(double dt) {
  dt = std::min(dt, d_.tuning.CAT.maxDt);
  s_.time += dt;
  s_.crawl = crawlFactor(d_, s_);
  if (s_.request && s_.step && s_.step->type != StepType::jump) s_.step.reset();
  if (!s_.step) nextStep();
  const StepType type = s_.step->type;
  const StepResult r = runStep(dt);
  s_.stepT += dt;
  if (r.done) {
    s_.prevType = type;
    if (type == StepType::jump && s_.step->run) s_.lastJump = LastJump{s_.step->jump.surface, *s_.step->run};
    s_.step.reset();
  }
  applyStepResult(d_, s_, r, type, dt);
  if (r.done && type == StepType::jump && s_.lastJump) {
    landCat(s_, *s_.lastJump);
    signal(Json{{"kind", "landed"}, {"surface", s_.surface}});
  }
  advanceGait(d_, s_, dt);
  if (r.feet && !r.done) {
    for (int i = 0; i < 4; ++i) s_.footLocal[i] = (*r.feet)[i].local;
    s_.swingFront = s_.swingHind = 0;
    snapFeet(s_.feet, s_.pos, s_.heading, s_.footLocal);
    updateGroundWeight(d_, s_, dt);
    updateIdle(d_, s_, dt, type == StepType::act, random_);
    return;
  }
  StepInputs in;
  in.pos = s_.pos;
  in.heading = s_.heading;
  in.speed = s_.speed;
  in.omega = s_.omega;
  in.params = &s_.values;
  in.velocities = &s_.velocities;
  in.planted = plantedPose(d_, r.pose);
  in.grounded = s_.grounded;
  in.gaitPhase = s_.gaitPhase;
  in.gaitAmp = s_.gaitAmp;
  in.dt = dt;
  in.surface = &s_.surface;
  const StepOutput out = stepFeet(d_, s_.feet, in);
  s_.footLocal = out.local;
  s_.swingFront = out.front;
  s_.swingHind = out.hind;
  updateGroundWeight(d_, s_, dt);
  updateIdle(d_, s_, dt, type == StepType::act, random_);
  drainEnergy(d_, s_, dt);
}

const CatModel& Cat::model() {
  BodyInput in;
  in.pos = s_.pos;
  in.heading = s_.heading;
  in.params = s_.values;
  in.time = s_.time;
  in.feet = s_.footLocal;
  in.swingFront = s_.swingFront;
  in.swingHind = s_.swingHind;
  in.grounded = s_.grounded;
  in.groundUp = std::min(0.0, s_.pos[1] - s_.shadowGround);
  in.groundW = s_.groundW;
  in.groundAt = [this](double x, double z) { return footGroundHeight(d_, s_.surface, x, z); };
  in.blink = s_.blink;
  in.earTwitch = s_.earTwitch;
  in.flick = s_.flick;
  buildBody(d_.tuning, in, model_);
  model_.ground = s_.shadowGround;
  s_.headPos = model_.head;
  return model_;
}

Json Cat::summary() const {
  const bool act = s_.step && s_.step->type == StepType::act;
  return Json{{"routine", s_.routine},
              {"surface", s_.surface},
              {"step", s_.step ? Json(stepTypeName(s_.step->type)) : Json(nullptr)},
              {"activity", act ? Json(kActivityNames[int(s_.step->activity)]) : Json(nullptr)},
              {"pos", {s_.pos[0], s_.pos[1], s_.pos[2]}},
              {"heading", s_.heading},
              {"energy", s_.energy}};
}

void Cat::place(const std::string& placeName, const std::string& activityName) {
  const auto activity = activityNamed(activityName);
  if (!activity) throw Error("cat activity " + activityName + " is unknown");
  const CatPlace& p = placeByName(d_, placeName);
  PlanStep step = actStep(*activity, kPlacedHold);
  // The activity's targets two seconds in, without its look.
  CatState probe = s_;
  probe.pos = p.pos, probe.heading = p.heading, probe.surface = p.surface;
  const StepResult r = activityFrame({d_, probe, viewer_, random_}, *activity, kPlacedSettled, step);
  Params targets = d_.pose(r.pose);
  r.set.layOver(targets);

  s_.pos = p.pos;
  s_.heading = p.heading;
  s_.surface = p.surface;
  s_.grounded = true;
  s_.groundW = 1;
  s_.groundWVel = 0;
  s_.shadowGround = p.pos[1];
  s_.request.reset();
  s_.speed = s_.speedVel = s_.omega = s_.omegaVel = 0;
  s_.values = targets;
  s_.velocities = {};
  s_.footLocal = restFeet(targets);
  snapFeet(s_.feet, s_.pos, s_.heading, s_.footLocal);
  s_.plan.clear();
  s_.step = std::move(step);
  s_.stepT = kPlacedSettled;
  s_.prevType = StepType::act;
}

}  // namespace nook
