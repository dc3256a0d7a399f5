#include "cat/cat_steering.hpp"

#include <algorithm>
#include <cmath>

namespace nook {
namespace {

// How walking bends around corners and pivots on the spot.
constexpr double kCorner = 3, kPivot = 2.2, kTurnFloor = 0.35, kLeadDistance = 3;
constexpr double kCrawlSlow = 0.45;
constexpr double kBrakeDone = 0.35;
constexpr double kFaceDone = 0.04, kTurnStill = 0.15, kSpinDone = 0.06, kSpinShare = 0.7;

// A point 8 ahead of the cat and 2 above its ground: where a walking cat looks.
Vec3 ahead(const CatMover& b) {
  const Vec3& p = b.pos();
  return {p[0] + 8 * std::cos(b.heading()), p[1] - 2, p[2] + 8 * std::sin(b.heading())};
}

}  // namespace

double turnCommand(const CatDescription& d, double error) {
  const auto& cat = d.tuning.CAT;
  return std::clamp(error * cat.turnGain, -cat.turnRate, cat.turnRate);
}

SteerResult walkStep(const CatDescription& d, WalkLeg& leg, CatMover& body, const SteerContext& c) {
  const auto& cat = d.tuning.CAT;
  SteerResult r;
  // After an activity or a jump the cat first gets up.
  const double delay = c.afterMotion ? 0 : cat.standUpDelay;
  if (c.stepT < delay) {
    body.move(0, 0, c.dt);
    r.pose = CatPose::STAND;
    r.look = ahead(body);
    return r;
  }
  const Vec3 p = body.pos();
  const double dx = leg.to[0] - p[0], dz = leg.to[1] - p[2], dist = std::hypot(dx, dz);
  if (dist < (c.chained ? kCorner : cat.arrive)) leg.arrived = true;
  r.pose = CatPose::WALK;
  if (leg.arrived && c.chained) {
    // Cut the corner: the speed carries into the next leg.
    r.look = ahead(body);
    r.done = true;
    return r;
  }
  if (leg.arrived) {
    body.move(0, 0, c.dt);
    r.look = ahead(body);
    r.done = body.speed() < kBrakeDone;
    return r;
  }
  const double e = wrapAngle(std::atan2(dz, dx) - body.heading());
  const double align = clamp01(1 - std::abs(e) / kPivot);
  const double slow = c.chained ? 1 : clamp01(dist / cat.slowRadius);
  const double share = kTurnFloor + (1 - kTurnFloor) * align;
  // A target far off the heading is turned to on the spot; a low ceiling slows the walk.
  const double target =
      (align > 0 ? std::max(cat.walkSpeed * slow * share, cat.minSpeed * std::min(1.0, dist)) : 0) *
      (1 - kCrawlSlow * body.crawl());
  body.move(turnCommand(d, e), target, c.dt);
  if (dist > kLeadDistance)
    r.look = Vec3{leg.to[0], p[1] - 2, leg.to[1]};
  else
    r.look = ahead(body);
  return r;
}

SteerResult faceStep(const CatDescription& d, double heading, CatPose pose, CatMover& body, double dt) {
  const double e = wrapAngle(heading - body.heading());
  body.move(turnCommand(d, e), 0, dt);
  SteerResult r;
  r.pose = pose;
  r.done = std::abs(e) < kFaceDone && std::abs(body.omega()) < kTurnStill;
  return r;
}

SteerResult spinStep(const CatDescription& d, Spin& spin, CatMover& body, double dt) {
  const double remaining = spin.turns * 2 * kPi - spin.turned;
  body.move(kSpinShare * turnCommand(d, remaining), 0, dt);
  spin.turned += body.omega() * dt;
  SteerResult r;
  r.pose = CatPose::STAND;
  r.set.set(param::hipU, 5.3).set(param::shU, 5.1).set(param::tailPitch, 0.9).set(param::eyeOpen, 0.6);
  r.done = std::abs(remaining) < kSpinDone && std::abs(body.omega()) < kTurnStill;
  return r;
}

}  // namespace nook
