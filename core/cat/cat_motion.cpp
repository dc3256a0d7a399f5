#include "cat/cat_motion.hpp"

#include <algorithm>
#include <cmath>

#include "cat/cat_map.hpp"

namespace nook {
namespace {

constexpr double kLean = 0.1, kTailTrail = 0.4, kSwayPerSpeed = 0.025, kNod = 0.09;
// Sampled over the body only, head to haunches: a ceiling behind the cat or ahead of its nose
// does not bend it (the ramp already lowers the head before it goes under).
constexpr std::array<double, 4> kCrawlReach = {7, 3.5, 0, -4};
// The raised tail reaches further back: its own limit also follows the ceiling over it.
constexpr std::array<double, 3> kTailReach = {-7, -10, -13};
constexpr double kCrawlRamp = 6, kCrawlHeight = 12;
// A roll this far from its target is the body turning onto its side or back up; the legs then
// follow over this many of the roll's own smoothing times.
constexpr double kRollingOver = 0.5, kLegsWhileRolling = 1;

// How low the ceiling over one point of the cat's ground is, 0 … 1.
double ceilingFactor(const CatDescription& d, const CatState& s, double reach) {
  const double x = s.pos[0] + reach * std::cos(s.heading), z = s.pos[2] + reach * std::sin(s.heading);
  double best = 0;
  for (const auto& c : d.places.CEILINGS) {
    const double gap = s.pos[1] - c.y;
    if (!(gap > 0 && gap <= kCrawlHeight)) continue;
    const double ox = std::max({c.x0 - x, 0.0, x - c.x1}), oz = std::max({c.z0 - z, 0.0, z - c.z1});
    best = std::max(best, 1 - std::hypot(ox, oz) / kCrawlRamp);
  }
  return best;
}

double pulse(double t, double length) { return t < 0 || t > length ? 0 : std::sin(kPi * t / length); }

}  // namespace

void moveCat(const CatDescription& d, CatState& s, double turnTarget, double speedTarget, double dt) {
  const auto& cat = d.tuning.CAT;
  auto turn = springStep(s.omega, turnTarget, s.omegaVel, cat.turnSmooth, dt);
  s.omega = turn.value, s.omegaVel = turn.velocity;
  auto walk = springStep(s.speed, speedTarget, s.speedVel, cat.speedSmooth, dt);
  s.speed = walk.value, s.speedVel = walk.velocity;
  s.heading = wrapAngle(s.heading + s.omega * dt);
  s.pos[0] += std::cos(s.heading) * s.speed * dt;
  s.pos[2] += std::sin(s.heading) * s.speed * dt;
  if (s.grounded) {
    auto y = springStep(s.pos[1], bodyGroundHeight(d, s.surface, s.pos[0], s.pos[2], s.heading), s.groundVel, cat.groundSmooth, dt);
    s.pos[1] = y.value, s.groundVel = y.velocity;
    s.shadowGround = s.pos[1];
  }
}

void stopCat(CatState& s) { s.speed = s.speedVel = s.omega = s.omegaVel = 0; }

double crawlFactor(const CatDescription& d, const CatState& s) {
  if (!s.grounded) return 0;
  double best = 0;
  for (const double reach : kCrawlReach) best = std::max(best, ceilingFactor(d, s, reach));
  return best;
}

std::pair<double, double> lookAngles(const CatState& s, const Vec3& p) {
  const Vec3 d = p - s.headPos;
  const double yaw = std::clamp(wrapAngle(std::atan2(d[2], d[0]) - s.heading - 1.1 * s.values[param::curl]), -1.6, 1.6);
  const double pitch = std::clamp(std::atan2(-d[1], std::hypot(d[0], d[2])), -0.8, 0.9);
  return {yaw, pitch};
}

void applyStepResult(const CatDescription& d, CatState& s, const StepResult& r, StepType type, double dt) {
  using namespace param;
  Params target = d.pose(r.pose);
  r.set.layOver(target);
  if (r.look) std::tie(target[headYaw], target[headPitch]) = lookAngles(s, *r.look);
  if (type == StepType::walk || type == StepType::face) {
    const double e = std::clamp(s.speed / d.tuning.CAT.walkSpeed, 0.0, 1.0);
    target[roll] += -s.omega * kLean * (0.3 + e);
    target[tailYaw] += -s.omega * kTailTrail;
    target[tailSway] += kSwayPerSpeed * s.speed;
    target[headPitch] += kNod * s.gaitAmp * std::sin(4 * kPi * s.gaitPhase);
  }
  // The targets are held under the ceiling's limits and the values follow them by their springs;
  // only where the middle of the body is under the ceiling itself is a value held there at once,
  // so a body that meets a low ceiling (after a landing or a turn) bends down instead of snapping.
  std::array<double, 4> limit{};
  const double hard = s.grounded ? ceilingFactor(d, s, 0) : 0;
  double tail = s.crawl;
  if (s.grounded)
    for (const double reach : kTailReach) tail = std::max(tail, ceilingFactor(d, s, reach));
  for (std::size_t i = 0; i < kCrawlLimits.size(); ++i) {
    const auto& c = kCrawlLimits[i];
    const double crawl = c.param == tailPitch ? tail : s.crawl;
    target[c.param] = std::min(target[c.param], c.low + c.span * (1 - crawl));
    limit[i] = c.low + c.span * (1 - hard);
  }
  const double airSmooth = r.fast ? d.places.JUMP.airSmooth : 1;
  // Lying down onto the side or getting up from it, the legs swing out or fold in no faster than
  // the body rolls, so long legs do not whip their knees and elbows round.
  const bool rolling = std::fabs(target[roll] - s.values[roll]) > kRollingOver;
  for (std::size_t i = 0; i < kParamCount; ++i) {
    double time = d.tuning.SMOOTH[i] * airSmooth;
    if (rolling && i >= flf && i <= hru) time = std::max(time, d.tuning.SMOOTH[roll] * kLegsWhileRolling);
    const auto next = springStep(s.values[i], target[i], s.velocities[i], time, dt);
    s.values[i] = next.value, s.velocities[i] = next.velocity;
  }
  for (std::size_t i = 0; i < kCrawlLimits.size(); ++i) {
    const Param p = kCrawlLimits[i].param;
    if (s.values[p] > limit[i]) s.values[p] = limit[i], s.velocities[p] = std::min(0.0, s.velocities[p]);
  }
  if (r.direct) {
    const std::array<Param, 4> direct = {hipF, hipU, shU, spine};
    for (int i = 0; i < 4; ++i) s.values[direct[i]] = (*r.direct)[i], s.velocities[direct[i]] = 0;
  }
}

void advanceGait(const CatDescription& d, CatState& s, double dt) {
  const double c = std::fabs(s.speed) + std::fabs(s.omega) * d.tuning.STEP.turnReach;
  s.gaitPhase = std::fmod(s.gaitPhase + c * dt / d.tuning.CAT.stride, 1.0);
  if (s.gaitPhase < 0) s.gaitPhase += 1;
  const auto amp = springStep(s.gaitAmp, std::clamp(c / 2, 0.0, 1.0), s.gaitVel, 0.12, dt);
  s.gaitAmp = amp.value, s.gaitVel = amp.velocity;
}

void updateGroundWeight(const CatDescription& d, CatState& s, double dt) {
  const auto w = springStep(s.groundW, s.grounded ? 1 : 0, s.groundWVel, d.tuning.GROUND_BLEND, dt);
  s.groundW = w.value, s.groundWVel = w.velocity;
}

void startIdleTimers(const CatDescription& d, CatState& s, RandomSource& random) {
  const auto& t = d.tuning;
  s.blinkTimer = {random.uniform(t.BLINK.min, t.BLINK.max), -1, t.BLINK.min, t.BLINK.max};
  s.earTimer = {random.uniform(t.EAR_TWITCH.min, t.EAR_TWITCH.max), -1, t.EAR_TWITCH.min, t.EAR_TWITCH.max};
  s.flickTimer = {random.uniform(t.TAIL_FLICK.min, t.TAIL_FLICK.max), -1, t.TAIL_FLICK.min, t.TAIL_FLICK.max};
}

void updateIdle(const CatDescription& d, CatState& s, double dt, bool busy, RandomSource& random) {
  const bool open = s.values[param::eyeOpen] > 0.2;
  for (IdleTimer* timer : {&s.blinkTimer, &s.earTimer, &s.flickTimer}) {
    timer->wait -= dt;
    if (timer->t >= 0) timer->t += dt;
    if (timer->wait <= 0) {
      timer->t = 0;
      timer->wait = random.uniform(timer->min, timer->max);
      if (timer == &s.earTimer) s.earSide = random.next() < 0.5 ? 0 : 1;
    }
  }
  const auto& t = d.tuning;
  s.blink = open ? pulse(s.blinkTimer.t, t.BLINK.length) : 0;
  const double o = pulse(s.earTimer.t, t.EAR_TWITCH.length) * t.EAR_TWITCH.strength;
  s.earTwitch = s.earSide == 0 ? std::array<double, 2>{o, 0} : std::array<double, 2>{0, o};
  s.flick = open && busy ? pulse(s.flickTimer.t, t.TAIL_FLICK.length) : 0;
}

void drainEnergy(const CatDescription& d, CatState& s, double dt) {
  s.energy = std::max(0.0, s.energy - d.tuning.CAT.energyDrain * dt);
}

}  // namespace nook
