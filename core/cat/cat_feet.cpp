#include "cat/cat_feet.hpp"

#include <algorithm>
#include <cmath>

#include "cat/cat_map.hpp"

namespace nook {
namespace {

Vec3 lerp(const Vec3& a, const Vec3& b, double t) { return a + (b - a) * t; }

// Each leg's forward and side rest parameters.
constexpr std::array<std::array<Param, 2>, 4> kRestParams = {{{param::flf, param::fls},
                                                              {param::frf, param::frs},
                                                              {param::hlf, param::hls},
                                                              {param::hrf, param::hrs}}};
constexpr double kFreeLiftPerSpeed = 0.08, kFreeLiftMax = 1.4;  // seconds; units
constexpr double kLiftRate = 15, kRaiseRate = 40;  // units per second

// How much higher than its plain arc a step must lift to clear what lies between where it sets off
// and where it lands (the basket's rim): the middle of the path is sampled as the foot travels
// it, and wherever the ground there stands higher than both ends by more than `obstacle`, the arc
// is raised so the paw passes `clearance` over it. Ground right by either end is the step's
// own foothold or the one beside it, which no arc clears.
double obstacleLift(const CatDescription& d, const Vec3& a, const Vec3& b, double lift, const StepInputs& in) {
  const auto& step = d.tuning.STEP;
  constexpr int kSamples = 8;
  constexpr double kMaxLift = 5;
  double extra = 0;
  for (int k = 2; k <= kSamples - 2; ++k) {
    const double t = double(k) / kSamples, e = smoothstep(t);
    const Vec3 p = lerp(a, b, e);
    const double ground = pawGroundHeight(d, *in.surface, p[0], p[2], in.heading);
    if (std::min(a[1], b[1]) - ground > step.obstacle)
      extra = std::max(extra, (p[1] - ground + step.clearance) / std::sin(kPi * t) - lift);
  }
  return std::min(extra, kMaxLift);
}

}  // namespace

Vec3 catToContent(const Vec3& pos, double h, const Vec3& l) {
  return {pos[0] + l[0] * std::cos(h) - l[2] * std::sin(h), pos[1] - l[1], pos[2] + l[0] * std::sin(h) + l[2] * std::cos(h)};
}

Vec3 contentToCat(const Vec3& pos, double h, const Vec3& X) {
  const double r = X[0] - pos[0], q = X[2] - pos[2];
  return {r * std::cos(h) + q * std::sin(h), pos[1] - X[1], -r * std::sin(h) + q * std::cos(h)};
}

std::array<Vec3, 4> restFeet(const Params& p) {
  using namespace param;
  return {Vec3{p[flf], p[flu], p[fls]}, Vec3{p[frf], p[fru], p[frs]}, Vec3{p[hlf], p[hlu], p[hls]},
          Vec3{p[hrf], p[hru], p[hrs]}};
}

void snapFeet(std::array<Foot, 4>& feet, const Vec3& pos, double heading, const std::array<Vec3, 4>& local) {
  for (int i = 0; i < 4; ++i) {
    feet[i].planted = catToContent(pos, heading, local[i]);
    feet[i].swing.reset();
    feet[i].current.reset();
    feet[i].w = 1;
    feet[i].wVel = 0;
    feet[i].raise = 0;
  }
}

StepOutput stepFeet(const CatDescription& d, std::array<Foot, 4>& feet, const StepInputs& in) {
  const auto& step = d.tuning.STEP;
  const double c = std::fabs(in.speed) + std::fabs(in.omega) * step.turnReach;
  const bool walking = in.gaitAmp > step.moving && in.grounded;
  const double cycle = c > 0.01 ? d.tuning.CAT.stride / c : 1e300;
  const double lead = (1 - step.swing) / 2 * std::min(cycle, 2.0);
  const double lift = step.lift + step.liftPerSpeed * std::fabs(in.speed);
  const Vec3 aheadPos = in.pos + Vec3{std::cos(in.heading), 0, std::sin(in.heading)} * (in.speed * lead);
  const double aheadHeading = in.heading + in.omega * lead;
  const auto rest = restFeet(*in.params);
  StepOutput out;
  for (int i = 0; i < 4; ++i) {
    Foot& f = feet[i];
    const Vec3& R = rest[i];
    Vec3 Y = catToContent(in.pos, in.heading, R);
    // A planted foot stands on the ground under its paw; a free one follows its rest point but
    // is held up by that ground (a paw beside the rug or the basket's rim rests on its edge),
    // rising onto it and coming off it at a paw's pace rather than in one tick.
    if (in.grounded) {
      const double G = pawGroundHeight(d, *in.surface, Y[0], Y[2], in.heading);
      if (in.planted) {
        Y[1] = G - R[1];
        f.raise = 0;
      } else {
        const double need = std::max(0.0, Y[1] - G), step = kRaiseRate * in.dt;
        f.raise = std::clamp(need, f.raise - step, f.raise + step);
        Y[1] -= f.raise;
      }
    }
    Vec3 Q = catToContent(aheadPos, aheadHeading, R);
    if (in.grounded) Q[1] = pawGroundHeight(d, *in.surface, Q[0], Q[2], aheadHeading) - R[1];
    // A free foot that is to be planted is planted where it shows (its last rest point), at full
    // weight: blending from its new rest point, projected onto the ground below it, would pop it
    // there and back in a tick (a raised paw, a paw over the basket's rim). From there it steps.
    const bool handover = in.planted && f.planted && f.w < 0.02 && !f.swing;
    const auto w = springStep(f.w, in.planted ? 1 : 0, f.wVel, step.weightSmooth, in.dt);
    f.w = w.value, f.wVel = w.velocity;
    if (handover) f.w = 1, f.wVel = 0;
    if (!f.planted) f.planted = Y;

    if (!in.planted) {
      if (f.swing) {
        f.swing.reset();
        if (f.current) f.planted = *f.current;
      }
      f.current.reset();
      if (f.w < 0.02) f.planted = Y;
    } else if (in.grounded) {
      const double footfall = d.tuning.FOOTFALL[i];
      double e = in.gaitPhase - footfall;
      e -= std::floor(e);
      const bool inWindow = walking && e < step.swing;
      const double G = pawGroundHeight(d, *in.surface, Y[0], Y[2], in.heading);
      if (!f.swing && (*f.planted)[1] < G - step.raised) f.swing = FootSwing{*f.planted, 0, true, 0, {}, {}};
      if (inWindow && !f.swing && e < step.swing * step.lateStart) f.swing = FootSwing{*f.planted, e, false, 0, {}, {}};
      if (f.swing && !f.swing->timed && !walking) f.swing = FootSwing{f.current ? *f.current : f.swing->from, 0, true, 0, {}, {}};
      if (!walking && !f.swing) {
        bool anyRunning = false;
        for (const auto& other : feet) anyRunning = anyRunning || other.swing.has_value();
        const double drift = std::hypot((*f.planted)[0] - Y[0], (*f.planted)[2] - Y[2]);
        if (!anyRunning && drift > step.settle) f.swing = FootSwing{*f.planted, 0, true, 0, {}, {}};
      }
      if (f.swing) {
        FootSwing& s = *f.swing;
        if (s.timed) s.t += in.dt;
        const Vec3& T = s.timed ? Y : Q;
        double a = 0;
        bool over = false;
        if (s.timed) {
          a = std::min(1.0, s.t / std::max(step.settleTime, distance(s.from, T) * step.perUnit));
        } else {
          const double span = step.swing - s.start;
          a = std::min(1.0, (e - s.start) / (span == 0 ? 1 : span));
          over = !inWindow;
        }
        Vec3 P = T;
        // The height the foot comes down to is fixed halfway, except that it never lands below
        // the ground its target has moved onto since (the rim, the rug).
        if (a >= 0.5 && !s.lockY) s.lockY = P[1];
        if (s.lockY) P[1] = std::min(*s.lockY, P[1]);
        if (a >= 1 || over) {
          f.planted = P;
          f.swing.reset();
          f.current.reset();
        } else {
          const double l = s.timed ? 0.6 * lift : lift;
          // The target moves on with the cat: the lift follows what its path needs, no faster
          // than a paw moves.
          const double need = obstacleLift(d, s.from, P, l, in);
          s.extra = s.extra ? std::clamp(need, *s.extra - kLiftRate * in.dt, *s.extra + kLiftRate * in.dt) : need;
          Vec3 point = lerp(s.from, P, smoothstep(a));
          point[1] -= std::sin(kPi * a) * (l + *s.extra);
          f.current = point;
          double& group = i < 2 ? out.front : out.hind;
          group = std::max(group, std::sin(kPi * a));
        }
      }
    }
    const Vec3 target = f.swing ? (f.current ? *f.current : *f.planted) : *f.planted;
    out.local[i] = contentToCat(in.pos, in.heading, lerp(Y, target, f.w));
    // A free foot whose rest position moves quickly along the ground (sitting down, lying down,
    // stretching) lifts with its speed, so that it steps there rather than sliding; so does a foot
    // let go from where it was planted, as its weight passes over to the rest position.
    if (in.velocities && in.grounded) {
      const Params& v = *in.velocities;
      const double moving = (1 - f.w) * std::hypot(v[kRestParams[i][0]], v[kRestParams[i][1]]) +
                            std::fabs(f.wVel) * std::hypot(target[0] - Y[0], target[2] - Y[2]);
      out.local[i][1] += std::min(kFreeLiftMax, kFreeLiftPerSpeed * moving);
    }
  }
  return out;
}

}  // namespace nook
