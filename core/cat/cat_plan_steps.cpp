#include "cat/cat_plan_steps.hpp"

#include "cat/cat_feet.hpp"
#include "cat/cat_motion.hpp"

namespace nook {
namespace {

// The controllers steer the body through the cat's own motion.
class StateMover final : public CatMover {
 public:
  StateMover(const CatDescription& d, CatState& s) : d_(d), s_(s) {}
  const Vec3& pos() const override { return s_.pos; }
  double heading() const override { return s_.heading; }
  double speed() const override { return s_.speed; }
  double omega() const override { return s_.omega; }
  double crawl() const override { return s_.crawl; }
  void move(double turnTarget, double speedTarget, double dt) override {
    moveCat(d_, s_, turnTarget, speedTarget, dt);
  }

 private:
  const CatDescription& d_;
  CatState& s_;
};

StepResult fromSteer(const SteerResult& r) {
  StepResult out;
  out.pose = r.pose;
  out.set = r.set;
  out.look = r.look;
  out.done = r.done;
  return out;
}

StepResult jumpTick(const CatDescription& d, CatState& s, PlanStep& step) {
  if (!step.run) {
    stopCat(s);
    const Params& v = s.values;
    const TakeOffBody body{v[param::hipF], v[param::hipU], v[param::shU], v[param::spine], s.footLocal};
    step.run = buildFlight(d, step.jump, s.pos, body);
  }
  const JumpFrame f = jumpFrame(d, *step.run, step.jump, s.stepT);
  s.grounded = f.grounded;
  s.shadowGround = f.shadowGround;
  StepResult r;
  r.pose = f.sample.pose;
  r.set.set(param::wiggle, f.wiggle);
  r.look = f.look;
  r.direct = f.direct;
  std::array<StepResult::Foot, 4> feet;
  for (int i = 0; i < 4; ++i) {
    const JumpFoot& j = f.sample.feet[i];
    feet[i] = {{j.f, j.u, j.side}, j.planted};
  }
  r.feet = feet;
  r.fast = true;
  r.done = f.done;
  return r;
}

}  // namespace

StepResult runMotionStep(const CatDescription& d, CatState& s, PlanStep& step, double dt) {
  StateMover body(d, s);
  switch (step.type) {
    case StepType::walk: {
      const bool afterMotion =
          s.prevType == StepType::walk || s.prevType == StepType::face || s.prevType == StepType::spin;
      const bool chained = !s.plan.empty() && s.plan.front().type == StepType::walk;
      return fromSteer(walkStep(d, step.walk, body, {s.stepT, afterMotion, chained, dt}));
    }
    case StepType::face: return fromSteer(faceStep(d, step.heading, step.facePose, body, dt));
    case StepType::spin: return fromSteer(spinStep(d, step.spin, body, dt));
    case StepType::jump: return jumpTick(d, s, step);
    case StepType::act: break;
  }
  return {};
}

void landCat(CatState& s, const LastJump& jump) {
  const Landing l = landing(jump.run, s.heading);
  s.pos = l.pos;
  s.surface = jump.surface;
  s.grounded = true;
  s.groundVel = 0;
  s.shadowGround = l.pos[1];
  s.values[param::hipF] -= l.length;
  s.values[param::hipU] -= l.rise;
  s.values[param::shU] -= l.rise;
  s.footLocal = l.footLocal;
  snapFeet(s.feet, s.pos, s.heading, s.footLocal);
}

}  // namespace nook
