#include "cat/cat_activities.hpp"

#include <cmath>

namespace nook {
namespace {

using namespace param;

StepResult frame(CatPose pose) {
  StepResult r;
  r.pose = pose;
  return r;
}

// How far the cat's middle is from the basket's wall along its heading (`dir` 1 ahead, −1
// behind), when it stands outside the basket and the wall is that way; far otherwise.
double roomBeforeBasket(const ActivityContext& x, double dir) {
  const auto& b = x.d.places.CATBED;
  const double ux = dir * std::cos(x.cat.heading), uz = dir * std::sin(x.cat.heading);
  const double ox = x.cat.pos[0] - b.x, oz = x.cat.pos[2] - b.z;
  const double along = ux * ox + uz * oz, k = ox * ox + oz * oz - b.outer * b.outer;
  if (x.cat.surface != "floor" || k <= 0 || along >= 0 || along * along < k) return 1e9;
  return -along - std::sqrt(along * along - k);
}

// A short stretch inside the basket reaches less far; outside it the paws stop short of its wall.
constexpr double kStretchClear = 1.6;  // from a paw's foot point past its toes, and a margin
void bedStretch(const ActivityContext& x, StepResult& r) {
  const auto& b = x.d.places.CATBED;
  if (x.cat.surface == "floor" && std::hypot(x.cat.pos[0] - b.x, x.cat.pos[2] - b.z) < b.inner) {
    if (r.pose == CatPose::STRETCH_FRONT) r.set.set(flf, 3.5).set(frf, 3.5).set(shU, 4.6);
    return;
  }
  const Params& pose = x.d.pose(r.pose);
  const double ahead = roomBeforeBasket(x, 1) - kStretchClear, behind = roomBeforeBasket(x, -1) - kStretchClear;
  const double stand = x.d.pose(CatPose::STAND)[flf];
  if (pose[flf] > ahead) r.set.set(flf, std::max(stand, ahead)).set(frf, std::max(stand, ahead));
  if (-pose[hlf] > behind) r.set.set(hlf, -std::max(-x.d.pose(CatPose::STAND)[hlf], behind));
}

// One of the viewer, the window, a point about the room, or the floor near the cat.
void randomLook(const ActivityContext& x, PlanStep& step) {
  step.lookAtViewer = false;
  switch (x.random.pick(4)) {
    case 0: step.lookAtViewer = true; step.lookAt = x.viewer; break;
    case 1: step.lookAt = x.d.places.OUTSIDE_POINT; break;
    case 2: {
      const double px = x.random.uniform(-50, 50), py = x.random.uniform(-20, 40), pz = x.random.uniform(60, 100);
      step.lookAt = Vec3{px, py, pz};
      break;
    }
    default: {
      const double dx = x.random.uniform(-15, 15), dz = x.random.uniform(-4, 10);
      step.lookAt = Vec3{x.cat.pos[0] + dx, x.cat.pos[1], x.cat.pos[2] + dz};
    }
  }
}

Vec3 heldLook(const ActivityContext& x, PlanStep& step, double t, double min, double max) {
  if (!step.lookAt || !step.lookUntil || t > *step.lookUntil) {
    randomLook(x, step);
    step.lookUntil = t + x.random.uniform(min, max);
  }
  return step.lookAtViewer ? x.viewer : *step.lookAt;
}

}  // namespace

StepResult activityFrame(const ActivityContext& x, Activity name, double t, PlanStep& step) {
  const Overrides& yawn = x.d.yawn;
  switch (name) {
    case Activity::sit: return frame(CatPose::SIT);
    case Activity::sleep: return frame(CatPose::CURL);
    case Activity::wake: {
      if (t < 1.6) {
        auto r = frame(CatPose::LOAF);
        r.set.set(eyeOpen, 0.35).set(headPitch, 0.05);
        return r;
      }
      if (t < 3.6) {
        auto r = frame(CatPose::LOAF);
        r.set = yawn;
        return r;
      }
      if (t < 4.6) {
        auto r = frame(CatPose::LOAF);
        r.set.set(eyeOpen, 0.7);
        return r;
      }
      if (t < 5.4) return frame(CatPose::STAND);
      if (t < 7.6) {
        auto r = frame(CatPose::STRETCH_FRONT);
        bedStretch(x, r);
        if (t > 6 && t < 7.2) r.set.set(mouth, 0.6).set(eyeOpen, 0);
        return r;
      }
      if (t < 9.2) {
        auto r = frame(CatPose::STRETCH_BACK);
        bedStretch(x, r);
        return r;
      }
      return frame(CatPose::STAND);
    }
    case Activity::yawn: {
      auto r = frame(CatPose::SIT);
      if (t >= 0.8 && t < 2.9) r.set = yawn;
      else if (t >= 2.9) r.set.set(eyeOpen, 0.7);
      return r;
    }
    case Activity::stretch: {
      if (t < 0.7) return frame(CatPose::STAND);
      if (t < 2.9) {
        auto r = frame(CatPose::STRETCH_FRONT);
        bedStretch(x, r);
        return r;
      }
      if (t < 4.6) {
        auto r = frame(CatPose::STRETCH_BACK);
        bedStretch(x, r);
        return r;
      }
      return frame(CatPose::STAND);
    }
    case Activity::loaf: {
      auto r = frame(CatPose::LOAF);
      const double m = std::fmod(t, 7.0);
      r.set.set(eyeOpen, m > 5.2 && m < 6.4 ? 0.08 : 0.55);
      const Vec3 look = heldLook(x, step, t, 3, 7);
      if (step.lookAtViewer || std::sin(0.3 * t) > 0) r.look = look;
      return r;
    }
    case Activity::sunbathe: {
      auto r = frame(CatPose::SIDE);
      const double m = std::fmod(t, 10.0);
      if (m > 6 && m < 7.6) r.set.set(flf, 8.1).set(frf, 7.4).set(hlf, -7.7).set(eyeOpen, 0.05);
      else r.set.set(eyeOpen, 0.2);
      return r;
    }
    case Activity::washFace: {
      if (t < kSettleFirst) return frame(CatPose::SIT);
      auto r = frame(CatPose::SIT);
      const double u = std::fmod(t - kSettleFirst, 2.8);
      if (u < 1.8) {
        r.set.set(frf, 4.1).set(fru, 7.8).set(frs, -0.45).set(lick, 1).set(headPitch, -0.35).set(eyeOpen, 0.45);
      } else {
        const double n = u - 1.8;
        r.set.set(frf, 4 - 1.3 * n).set(fru, 8.4 + 2.2 * std::sin(kPi * n)).set(frs, -0.9).set(headRoll, -0.35)
            .set(headPitch, -0.15).set(eyeOpen, 0.05);
      }
      return r;
    }
    case Activity::groomFlank: {
      if (t < kSettleFirst) return frame(CatPose::SIT);
      if (!step.side) step.side = x.random.next() < 0.5 ? 1.0 : -1.0;
      const double s = *step.side;
      auto r = frame(CatPose::SIT);
      r.set.set(headYaw, s * (2.2 + 0.25 * std::sin(1.7 * t))).set(neckPitch, 0.2).set(headPitch, -0.7).set(lick, 1)
          .set(eyeOpen, 0.25).set(curl, 0.35 * s);
      return r;
    }
    case Activity::sitStare: {
      auto r = frame(CatPose::SIT);
      const double n = std::fmod(t, 5.5);
      r.set.set(eyeOpen, n > 3.8 && n < 4.9 ? 0.12 : 1);
      if (t > 5.5 && t < 7.5) r.set.set(headRoll, 0.28);
      r.look = step.target && !step.watchViewer ? *step.target : x.viewer;
      return r;
    }
    case Activity::lookAround: {
      auto r = frame(CatPose::SIT);
      r.look = heldLook(x, step, t, 1.2, 2.4);
      return r;
    }
    case Activity::scratchEar: {
      if (t < kSettleFirst || t > step.dur - 0.7) return frame(CatPose::SIT);
      auto r = frame(CatPose::SIT);
      // The head bows and turns to the right hind paw, which comes up and forward to the ear.
      r.set.set(hrf, 3.6).set(hrs, -1.2).set(hru, 7.4).set(scratch, 1).set(headRoll, -0.8).set(headYaw, -0.8)
          .set(neckPitch, -0.35).set(eyeOpen, 0.15).set(hipU, 2.2).set(shU, 5);
      return r;
    }
    case Activity::knead: {
      auto r = frame(CatPose::KNEAD);
      r.set.set(knead, 1);
      return r;
    }
    case Activity::hunt: {
      auto r = frame(CatPose::CROUCH);
      const auto& p = x.cat.pos;
      r.look = Vec3{p[0] + 12 * std::cos(x.cat.heading), p[1], p[2] + 12 * std::sin(x.cat.heading)};
      return r;
    }
    case Activity::peek: {
      auto r = frame(CatPose::LOAF);
      const double m = std::fmod(t, 4.5);
      r.set.set(neckPitch, -0.35).set(eyeOpen, m > 3.6 && m < 4 ? 0 : 1);
      r.look = kPeekPoint;
      return r;
    }
    case Activity::sniff: {
      auto r = frame(CatPose::STAND);
      r.set.set(neckPitch, -0.35).set(neckLen, 2.6).set(headPitch, -0.6).set(headYaw, 0.4 * std::sin(1.3 * t))
          .set(eyeOpen, 0.8);
      return r;
    }
  }
  return frame(CatPose::SIT);
}

}  // namespace nook
