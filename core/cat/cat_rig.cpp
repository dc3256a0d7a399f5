#include "cat/cat_rig.hpp"

#include <algorithm>
#include <cmath>

namespace nook {
namespace {

using namespace param;

const Vec3 kUp = {0, 1, 0};
constexpr double kBendLead = 0.35, kBendFade = 0.6;  // shares of the leg's length

Vec3 yawL(const Vec3& v, double a) {
  return {v[0] * std::cos(a) - v[2] * std::sin(a), v[1], v[0] * std::sin(a) + v[2] * std::cos(a)};
}

struct Frame {
  Vec3 X, Y, Z;
};

Frame frameOf(const Vec3& d, double roll) {
  const Vec3 N = normalize(cross(d, kUp));
  const Vec3 R = cross(N, d);
  return {d, R * std::cos(roll) - N * std::sin(roll), N * std::cos(roll) + R * std::sin(roll)};
}

CatPrim ellipsoid(CatPart part, const Vec3& c, const std::array<Vec3, 3>& axes, const Vec3& r) {
  CatPrim p;
  p.part = part;
  p.c = c;
  p.axes = axes;
  p.r = r;
  return p;
}

CatPrim segment(CatPart part, const Vec3& a, const Vec3& b, double radius) {
  const Vec3 D = normalize(b - a);
  const Vec3 T = std::fabs(D[1]) < 0.92 ? normalize(cross(D, kUp)) : normalize(cross(D, Vec3{1, 0, 0}));
  return ellipsoid(part, (a + b) * 0.5, {D, cross(T, D), T}, {length(b - a) / 2 + radius / 2, radius, radius});
}

}  // namespace

Vec3 softJoint(const Vec3& root, const Vec3& target, double l1, double l2, double softShare, bool front,
               const Vec3& side, const Vec3& forward) {
  const Vec3 v = target - root;
  const double full = l1 + l2, soft = full * softShare;
  const double c = std::max(0.01, length(v));
  const double l = c < soft ? c : soft + (full - soft) * (1 - std::exp(-(c - soft) / (full - soft)));
  const Vec3 u = normalize(v);
  const double along = (l1 * l1 - l2 * l2 + l * l) / (2 * l);
  const double across = std::sqrt(std::max(0.0, l1 * l1 - along * along));
  // The leg bends in the plane of the body it hangs from (a cat curled or lying on its side bends
  // its legs along its body, not into the ground). A paw passing close by its shoulder or hip (a
  // raised washing paw coming down) would swing the elbow or knee round in one tick: the bend
  // direction is taken to the foot from a point behind the root, further the nearer the foot (a
  // leg folded that close keeps its bones' lengths only roughly; an open leg keeps them exactly).
  const double near = std::max(0.0, 1 - c / (kBendFade * full));
  const Vec3 w = normalize(v + forward * (kBendLead * full * near));
  // The elbow's direction across the leg turns with the leg as one field over every direction the
  // leg can take, with its one turning point straight up over the root, where no leg points: in
  // the body's plane it is the leg turned a right angle (an elbow back under a standing leg, down
  // under a reaching one), and a leg lying along the side axis (a cat on its side) bends back
  // whichever way it came there. A field with a turning point at each end of the side axis would
  // flip the elbow round in one tick as a leg passes close by one.
  const Vec3 up = cross(side, forward), back = forward * -1.0;
  const double tilt = dot(w, back);
  Vec3 p = back * (1 - dot(w, up)) + (up - w) * tilt;
  if (length(p) < 1e-9) p = back;  // the leg straight up
  p = normalize(p);
  if (!front) p = -p;
  return root + u * along + p * across;
}

void buildBody(const CatTuning& tuning, const BodyInput& in, CatModel& out) {
  const Params& P = in.params;
  const double t = in.time;
  const auto& rig = tuning.RIG;
  out.prims.clear();

  // Trunk.
  const double bh = tuning.BOB.hip * in.swingHind, bs = tuning.BOB.shoulder * in.swingFront;
  const double w = P[wiggle] * 0.7 * std::sin(2 * kPi * tuning.WIGGLE_HZ * t);
  const Vec3 H = {P[hipF], P[hipU] + bh, w};
  const double rise = P[shU] - P[hipU];
  const Vec3 S = {std::sqrt(std::max(1.0, P[spine] * P[spine] - rise * rise)), rise, 0};
  const Vec3 u = normalize(S);
  const Vec3 C = H + yawL(S, 0.6 * P[curl]) + Vec3{0, bs - bh, 0};
  const Frame Fh = frameOf(u, P[roll]);
  const Frame Fc = frameOf(yawL(u, 0.9 * P[curl]), P[roll]);
  const Frame Fb = frameOf(yawL(u, 0.45 * P[curl]), P[roll]);
  const double m = 1 + 0.04 * P[breath] * std::sin(2 * kPi * P[breathRate] * t);
  out.prims.push_back(ellipsoid(CatPart::hips, H + 0.3 * Fh.X + 0.15 * Fh.Y, {Fh.X, Fh.Y, Fh.Z}, rig.hips));
  out.prims.push_back(ellipsoid(CatPart::belly, (H + C) * 0.5 - 0.15 * Fb.Y, {Fb.X, Fb.Y, Fb.Z},
                                {rig.belly[0], rig.belly[1] * m, rig.belly[2] * m}));
  out.prims.push_back(ellipsoid(CatPart::chest, C - 0.6 * Fc.X + 0.1 * Fc.Y, {Fc.X, Fc.Y, Fc.Z},
                                {rig.chest[0], rig.chest[1] * m, rig.chest[2] * m}));

  // Head group.
  const double a = std::sin(2 * kPi * tuning.LICK_HZ * t);
  const double o = P[lick] * std::max(0.0, a);
  const Vec3 B = C + 1.3 * Fc.X + 1.3 * Fc.Y;
  const double c = 1.1 * P[curl] + P[headYaw];
  const double l = 0.8 * P[curl] + 0.55 * P[headYaw];
  const double np = P[neckPitch];
  const Vec3 U = B + P[neckLen] * Vec3{std::cos(np) * std::cos(l), std::sin(np), std::cos(np) * std::sin(l)} -
                 Vec3{0, 0.3 * o, 0};
  const double d = P[headPitch] - 0.25 * o;
  const Vec3 Fw = {std::cos(d) * std::cos(c), std::sin(d), std::cos(d) * std::sin(c)};
  const Vec3 Pu = {-std::sin(d) * std::cos(c), std::cos(d), -std::sin(d) * std::sin(c)};
  const Vec3 Mh = cross(Fw, Pu);
  const double rho = P[headRoll] + 0.5 * P[roll];
  const Vec3 G = Pu * std::cos(rho) - Mh * std::sin(rho);
  const Vec3 E = Mh * std::cos(rho) + Pu * std::sin(rho);
  const double y = std::clamp(P[eyeOpen] * (1 - in.blink), 0.0, 1.0);
  out.prims.push_back(segment(CatPart::neck, C + 0.6 * Fc.X + 0.7 * Fc.Y, U - 0.6 * Fw - 0.3 * G, rig.neck));
  CatPrim head = ellipsoid(CatPart::head, U, {Fw, G, E}, rig.head);
  head.eye = y;
  out.prims.push_back(head);
  CatPrim muzzle = ellipsoid(CatPart::muzzle, U + 1.75 * Fw - 0.6 * G, {Fw, G, E}, rig.muzzle);
  muzzle.mouth = P[mouth];
  out.prims.push_back(muzzle);
  if (P[lick] * a > 0.6) out.prims.push_back(ellipsoid(CatPart::tongue, U + 2.6 * Fw - 1.05 * G, {Fw, G, E}, rig.tongue));
  for (int side = 0; side < 2; ++side) {
    const double s = side == 0 ? 1 : -1;
    const double b = P[earBack] + in.earTwitch[side];
    CatPrim ear;
    ear.triangle = true;
    ear.part = CatPart::ear;
    ear.v = {U + 1.5 * G + 0.45 * s * E + 0.4 * Fw, U + 1.2 * G + 1.85 * s * E - 0.25 * Fw,
             U + (3.4 - 0.8 * b) * G + s * (1.75 + 0.6 * b) * E - (0.1 + 1.2 * b) * Fw};
    ear.front = Fw;
    out.prims.push_back(ear);
  }

  // Legs.
  const double kneadPhase = 2 * kPi * tuning.KNEAD_HZ * t, scratchPhase = 2 * kPi * tuning.SCRATCH_HZ * t;
  for (int i = 0; i < 4; ++i) {
    const bool front = i == leg::fl || i == leg::fr;
    const double sigma = (i == leg::fl || i == leg::hl) ? 1 : -1;
    const Vec3 root = front ? C - 0.4 * Fc.X - 1.0 * Fc.Y + sigma * Fc.Z : H - 0.9 * Fh.X - 0.3 * Fh.Y + 1.2 * sigma * Fh.Z;
    double forward = in.feet[i][0], up = in.feet[i][1];
    const double side = in.feet[i][2];
    if (i == leg::fl) up += 1.3 * P[knead] * std::max(0.0, std::sin(kneadPhase));
    if (i == leg::fr) up += 1.3 * P[knead] * std::max(0.0, std::sin(kneadPhase + kPi));
    if (i == leg::hr) {
      up += 0.9 * P[scratch] * std::sin(scratchPhase);
      forward += 0.35 * P[scratch] * std::cos(scratchPhase);
    }
    if (in.grounded) up = std::max(up, 0.0);
    const Vec3 F = {forward, up, side};
    const auto& bones = front ? tuning.CAT.frontLeg : tuning.CAT.hindLeg;
    const auto& radii = front ? rig.frontLimb : rig.hindLimb;
    const Frame& body = front ? Fc : Fh;
    Vec3 J = softJoint(root, F, bones[0], bones[1], tuning.SOFT_IK, front, body.Z, body.X);
    // A leg lying sideways or stretched back would bend its knee or elbow into the ground: the
    // joint stays a limb's thickness above it, on the ground and landing from a jump.
    J[1] = std::max(J[1], (in.grounded ? 0.0 : in.groundUp) + radii[0]);
    out.prims.push_back(segment(front ? CatPart::upperarm : CatPart::thigh, root, J, radii[0]));
    out.prims.push_back(segment(CatPart::shin, J, F + Vec3{0, 0.45, 0}, radii[1]));
    out.prims.push_back(ellipsoid(CatPart::paw, F + Vec3{kPawAhead, 0.45, 0}, {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}, rig.paw));
  }

  // Tail.
  const double ch = std::cos(in.heading), sh = std::sin(in.heading);
  // How far above the body's ground the highest ground under a tail segment's end and middle
  // lies, each taken a tail's thickness round.
  auto groundUnder = [&](const Vec3& a, const Vec3& b, double r) {
    if (!in.groundAt || !in.grounded) return 0.0;
    double up = -1e300;
    for (const Vec3& v : {b, (a + b) * 0.5}) {
      const double x = in.pos[0] + ch * v[0] - sh * v[2], z = in.pos[2] + sh * v[0] + ch * v[2];
      for (const auto& [dx, dz] : {std::pair{0.0, 0.0}, {r, 0.0}, {-r, 0.0}, {0.0, r}, {0.0, -r}})
        up = std::max(up, in.pos[1] - in.groundAt(x + dx, z + dz));
    }
    return up;
  };
  const int N = int(tuning.CAT.tailSegments);
  Vec3 start = H - 2.1 * Fh.X + 0.9 * Fh.Y;
  for (int i = 0; i < N; ++i) {
    const double k = double(i) / (N - 1);
    const double sway = P[tailSway] * std::sin(2.1 * t - 0.55 * i) * (0.25 + k);
    const double f = k > 0.55 ? in.flick * 0.5 * std::sin(14 * t - i) : 0;
    const double q = P[tailPitch] + P[tailCurve] * i;
    const double yaw = kPi + P[tailYaw] + P[tailWrap] * i + sway + f;
    Vec3 end = start + tuning.CAT.tailSegment * Vec3{std::cos(q) * std::cos(yaw), std::sin(q), std::cos(q) * std::sin(yaw)};
    // The tail lies on the ground under it, which beside the rug or the basket is not the body's.
    const double radius = rig.tailRoot + (rig.tailTip - rig.tailRoot) * k;
    const double clear = tuning.CAT.groundClear + groundUnder(start, end, radius);
    if (end[1] < clear) end[1] += (clear - end[1]) * in.groundW;
    CatPrim seg = segment(CatPart::tail, start, end, radius);
    seg.k = k;
    out.prims.push_back(seg);
    start = end;
  }

  // Into the content frame.
  auto dir = [&](const Vec3& v) { return Vec3{ch * v[0] - sh * v[2], -v[1], sh * v[0] + ch * v[2]}; };
  auto point = [&](const Vec3& v) { return in.pos + dir(v); };
  for (auto& p : out.prims) {
    if (p.triangle) {
      for (auto& corner : p.v) corner = point(corner);
      p.front = dir(p.front);
    } else {
      p.c = point(p.c);
      for (auto& axis : p.axes) axis = dir(axis);
    }
  }
  out.head = point(U);
  const Vec3 M = (H + C) * 0.5;
  out.shadow.center = point({M[0], 0, M[2]});
  const Vec3 D = dir(yawL(normalize(Vec3{u[0], 0, u[2]}), 0.45 * P[curl]));
  out.shadow.dir = normalize(D);
  out.shadow.side = normalize(cross(D, Vec3{0, -1, 0}));
}

}  // namespace nook
