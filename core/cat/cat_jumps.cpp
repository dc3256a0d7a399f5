#include "cat/cat_jumps.hpp"

#include <algorithm>
#include <cmath>

#include "base/error.hpp"
#include "cat/cat_map.hpp"

namespace nook {
namespace {

constexpr bool P = true, A = false;

struct KeyBuilder {
  const CatDescription& d;
  std::vector<JumpKey>& keys;

  // A key whose feet take their sides from the jump's side offsets.
  void add(double t, CatPose pose, JumpPoint hips, JumpPoint sh, std::array<JumpFoot, 4> feet) {
    for (int i = 0; i < 4; ++i) feet[i].side = d.jumps.FEET_SIDE[i];
    keys.push_back({t, pose, hips, sh, feet});
  }
};

// The body at the end of the jump, standing or sitting at (f0, u0).
JumpKey finalKey(const CatDescription& d, FinalStance stance, double f0, double u0, double t) {
  const FinalBody& b = d.jumps.final(stance);
  JumpKey k;
  k.t = t;
  k.pose = stance == FinalStance::sit ? CatPose::SIT : CatPose::STAND;
  k.hips = {f0 + b.hips[0], u0 + b.hips[1]};
  k.sh = {f0 + b.sh[0], u0 + b.sh[1]};
  for (int i = 0; i < 4; ++i) k.feet[i] = {f0 + b.feet[i][0], u0, b.feet[i][1], true};
  return k;
}

void upKeys(const CatDescription& d, std::vector<JumpKey>& keys, const JumpOrder& o, double E, double R, double L) {
  const auto& c = d.jumps.CHOREO;
  JumpKey fin = finalKey(d, o.final, L, R, 0);
  const double s = std::min(fin.feet[leg::fl].f, fin.feet[leg::fr].f);
  const double t1 = o.prep, t2 = t1 + c.up.push, t3 = t2 + c.up.reachBase + c.up.reachPerRise * R;
  const double t4 = t3 + c.up.pull, t5 = t4 + c.settle;
  KeyBuilder k{d, keys};
  k.add(t1, CatPose::JUMP_PREP, {-2.5, 3.4}, {3, 3.6}, {{{3.8, 0, 0, P}, {3.3, 0, 0, P}, {-3.6, 0, 0, P}, {-3.1, 0, 0, P}}});
  k.add(t2, CatPose::JUMP_PUSH, {-1.4, 6}, {0.35 * E, 3 + 0.38 * R},
        {{{0.5 * E + 0.8, 0.5 * R + 1.5, 0, A}, {0.5 * E + 0.5, 0.48 * R + 1.2, 0, A}, {-3.6, 0, 0, P}, {-3.1, 0, 0, P}}});
  // Front paws come down on the edge while the hind legs still hang below it.
  k.add(t3, CatPose::JUMP_FLY, {E - 5, R - 3}, {E + 0.4, R + 3.4},
        {{{std::min(E + 1.4, s), R, 0, P}, {std::min(E + 1, s), R, 0, P}, {E - 3.2, R - 5.5, 0, A}, {E - 2.8, R - 5, 0, A}}});
  k.add(t4, CatPose::JUMP_LAND, {std::min(E + 1.2, fin.hips.f), R + 3.6}, {std::min(E + 6.4, fin.sh.f + 1), R + 3.8},
        {{{std::min(E + 5.6, fin.feet[leg::fl].f), R, 0, P}, {std::min(E + 5, fin.feet[leg::fr].f), R, 0, P},
          {E + 0.3, R, 0, P}, {E + 0.7, R, 0, P}}});
  fin.t = t5;
  keys.push_back(fin);
}

void downKeys(const CatDescription& d, std::vector<JumpKey>& keys, const JumpOrder& o, double E, double R, double L) {
  const auto& c = d.jumps.CHOREO;
  const double D = -R;
  const double fall = c.down.fallBase + c.down.fallPerDrop * D;
  const double t1 = o.prep, t2 = t1 + c.down.lean, t3 = t2 + fall / 2, t4 = t3 + fall / 2;
  const double t5 = t4 + c.down.compress, t6 = t5 + c.settle;
  KeyBuilder k{d, keys};
  // Leaning out over the edge with the front paws reaching down, falling front first; the front
  // paws start with their toes over the edge, so they drop past it rather than through it.
  k.add(t1, CatPose::JUMP_PREP, {-2.6, 5}, {std::min(E - 0.6, 4.0), 3.4},
        {{{E + 0.2, 0, 0, P}, {E - 0.1, 0, 0, P}, {-4, 0, 0, P}, {-3.5, 0, 0, P}}});
  k.add(t2, CatPose::JUMP_FLY, {-1.2, 5.4}, {E + 1.2, 1.2},
        {{{E + 2.4, -0.3 * D, 0, A}, {E + 2, -0.28 * D, 0, A}, {-4, 0, 0, P}, {-3.5, 0, 0, P}}});
  // Halfway down the hind feet have just left the edge, still high behind the body, and the
  // haunches are past it and high enough that the thighs clear its corner, so nothing trailing
  // passes back through the surface the cat leaves.
  const double hindF = std::max(0.35 * L - 3, E + 1.2);
  k.add(t3, CatPose::JUMP_FLY, {std::max(0.4 * L, E + 4), -0.42 * D + 6.5}, {0.62 * L + 2, -0.62 * D + 3.5},
        {{{0.62 * L + 4, -0.75 * D, 0, A}, {0.62 * L + 3.6, -0.73 * D, 0, A}, {hindF, 1, 0, A},
          {hindF + 0.4, 1, 0, A}}});
  k.add(t4, CatPose::JUMP_REACH, {L - 2.6, -D + 6.2}, {L + 2.6, -D + 3.3},
        {{{L + 3.6, -D, 0, P}, {L + 3, -D, 0, P}, {L - 2.8, -D + 2.6, 0, A}, {L - 2.4, -D + 2.4, 0, A}}});
  k.add(t5, CatPose::JUMP_LAND, {L - 2.9, -D + 3.9}, {L + 4, -D + 3.5},
        {{{L + 3.6, -D, 0, P}, {L + 3, -D, 0, P}, {L - 3.9, -D, 0, P}, {L - 3.4, -D, 0, P}}});
  keys.push_back(finalKey(d, o.final, L, -D, t6));
}

void hopKeys(const CatDescription& d, std::vector<JumpKey>& keys, const JumpOrder& o, double R, double L) {
  const auto& h = d.jumps.CHOREO.hop;
  const double a = o.pounce ? h.pounceApex : h.apex, s = std::max(R, 0.0), c = 0.5 * R + a;
  const double t1 = o.prep, t2 = t1 + h.push, t3 = t2 + h.airBase + h.airPerDistance * L, t4 = t3 + h.reach;
  const double t5 = t4 + h.compress, t6 = t5 + d.jumps.CHOREO.settle;
  KeyBuilder k{d, keys};
  k.add(t1, o.pounce ? CatPose::CROUCH : CatPose::JUMP_PREP, {-2.7, 3.3}, {3.1, 3},
        {{{3.6, 0, 0, P}, {3.2, 0, 0, P}, {-3.8, 0, 0, P}, {-3.3, 0, 0, P}}});
  k.add(t2, CatPose::JUMP_PUSH, {-1 + 0.1 * L, 5.4}, {4.2 + 0.15 * L, 6.4 + s},
        {{{5.4 + 0.15 * L, 2.2 + s, 0, A}, {5 + 0.15 * L, 2 + s, 0, A}, {-3.8, 0, 0, P}, {-3.3, 0, 0, P}}});
  k.add(t3, CatPose::JUMP_FLY, {0.5 * L - 2.4, 5.6 + c}, {0.5 * L + 4.6, 5.8 + c},
        {{{0.5 * L + 6.4, c + 1.4, 0, A}, {0.5 * L + 6, c + 1.2, 0, A}, {0.5 * L - 5.8, c + 1.6, 0, A},
          {0.5 * L - 5.4, c + 1.4, 0, A}}});
  k.add(t4, CatPose::JUMP_REACH, {L - 2.2, R + 5.4}, {L + 3.8, R + 3.8},
        {{{L + 4.6, R, 0, P}, {L + 4, R, 0, P}, {L - 3, R + 1.8, 0, A}, {L - 2.6, R + 1.6, 0, A}}});
  k.add(t5, CatPose::JUMP_LAND, {L - 2.9, R + 3.9}, {L + 4, R + 3.6},
        {{{L + 4.6, R, 0, P}, {L + 4, R, 0, P}, {L - 3.9, R, 0, P}, {L - 3.4, R, 0, P}}});
  keys.push_back(finalKey(d, o.final, L, R, t6));
}

const JumpKey& keyAt(const std::vector<JumpKey>& keys, std::size_t i) {
  if (i >= keys.size()) throw Error("jump key " + std::to_string(i) + " is missing");
  return keys[i];
}

// Hermite interpolation of one value through the keys, with tangents from the neighbouring keys.
struct Hermite {
  const std::vector<JumpKey>& keys;
  std::size_t i;  // segment start
  double u, span;

  template <class Get>
  double tangent(std::size_t j, Get get) const {
    if (j == 0 || j + 1 >= keys.size()) return 0;
    return (get(keys[j + 1]) - get(keys[j - 1])) / (keys[j + 1].t - keys[j - 1].t);
  }
  template <class Get>
  double operator()(Get get, bool zeroA = false, bool zeroB = false) const {
    const double ma = zeroA ? 0 : tangent(i, get), mb = zeroB ? 0 : tangent(i + 1, get);
    const double u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * get(keys[i]) + (u3 - 2 * u2 + u) * span * ma + (-2 * u3 + 3 * u2) * get(keys[i + 1]) +
           (u3 - u2) * span * mb;
  }
};

}  // namespace

const char* jumpKindName(JumpKind k) {
  switch (k) {
    case JumpKind::hop: return "hop";
    case JumpKind::up: return "up";
    case JumpKind::down: return "down";
  }
  return "hop";
}

JumpKind jumpKind(const CatDescription& d, bool pounce, double rise) {
  if (pounce || std::abs(rise) < d.places.JUMP.hopRise) return JumpKind::hop;
  return rise > 0 ? JumpKind::up : JumpKind::down;
}

Flight buildFlight(const CatDescription& d, const JumpOrder& order, const Vec3& pos, const TakeOffBody& body) {
  Flight f;
  f.from = pos;
  f.fromGround = pos[1];
  f.toGround = groundHeight(d, order.surface, order.to[0], order.to[2]);
  f.rise = f.fromGround - f.toGround;
  f.length = std::hypot(order.to[0] - pos[0], order.to[2] - pos[2]);
  f.kind = jumpKind(d, order.pounce, f.rise);
  f.edge = order.edge;
  if (order.measuredFrom && f.length > 0) {
    const Vec3& m = *order.measuredFrom;
    f.edge -= ((pos[0] - m[0]) * (order.to[0] - pos[0]) + (pos[2] - m[2]) * (order.to[2] - pos[2])) / f.length;
  }

  JumpKey start;
  start.pose = CatPose::STAND;
  start.hips = {body.hipF, body.hipU};
  const double rise = body.shU - body.hipU;
  start.sh = {body.hipF + std::sqrt(std::max(1.0, body.spine * body.spine - rise * rise)), body.shU};
  for (int i = 0; i < 4; ++i) {
    const Vec3& l = body.footLocal[i];
    start.feet[i] = {l[0], l[1], l[2], l[1] < 0.3};
  }
  f.keys.reserve(7);
  f.keys.push_back(start);
  switch (f.kind) {
    case JumpKind::up: upKeys(d, f.keys, order, f.edge, f.rise, f.length); break;
    case JumpKind::down: downKeys(d, f.keys, order, f.edge, f.rise, f.length); break;
    case JumpKind::hop: hopKeys(d, f.keys, order, f.rise, f.length); break;
  }
  f.total = f.keys.back().t;
  return f;
}

JumpSample sampleJump(const CatDescription& d, const std::vector<JumpKey>& keys, double t) {
  (void)keyAt(keys, 0);
  (void)keyAt(keys, 1);
  JumpSample s;
  if (t >= keys.back().t) {
    const JumpKey& last = keys.back();
    s.pose = last.pose, s.hips = last.hips, s.sh = last.sh, s.feet = last.feet;
    s.contact = last.feet[leg::fl].planted;
    return s;
  }
  std::size_t i = 0;
  while (i < keys.size() - 2 && t >= keys[i + 1].t) ++i;
  const JumpKey &a = keys[i], &b = keys[i + 1];
  const double span = b.t - a.t;
  const double u = span > 0 ? clamp01((t - a.t) / span) : 1;
  const Hermite h{keys, i, u, span};

  s.hips = {h([](const JumpKey& k) { return k.hips.f; }), h([](const JumpKey& k) { return k.hips.u; })};
  s.sh = {h([](const JumpKey& k) { return k.sh.f; }), h([](const JumpKey& k) { return k.sh.u; })};
  const auto& c = d.jumps.CHOREO;
  for (int l = 0; l < 4; ++l) {
    const JumpFoot &fa = a.feet[l], &fb = b.feet[l];
    JumpFoot& out = s.feet[l];
    if (fa.planted && fb.planted) {
      // A step from one foothold to the next, lifted along an arc when it is long enough.
      const double e = smoothstep(u), dist = std::hypot(fb.f - fa.f, fb.u - fa.u);
      const double lift = dist > c.stepMin ? std::min(c.stepLiftMax, c.stepLift * dist) * std::sin(kPi * u) : 0;
      out = {fa.f + (fb.f - fa.f) * e, fa.u + (fb.u - fa.u) * e + lift, fa.side + (fb.side - fa.side) * e, true};
    } else {
      // Feet set down and take off without sliding: no tangent where they are planted.
      out.f = h([l](const JumpKey& k) { return k.feet[l].f; }, fa.planted, fb.planted);
      out.u = h([l](const JumpKey& k) { return k.feet[l].u; }, fa.planted, fb.planted);
      out.side = h([l](const JumpKey& k) { return k.feet[l].side; }, fa.planted, fb.planted);
      out.planted = false;
    }
  }
  s.pose = u < 0.5 ? a.pose : b.pose;
  s.contact = b.feet[leg::fl].planted;
  return s;
}

JumpFrame jumpFrame(const CatDescription& d, const Flight& flight, const JumpOrder& order, double t) {
  JumpFrame r;
  r.sample = sampleJump(d, flight.keys, t);
  const JumpSample& s = r.sample;
  r.grounded = t < order.prep;
  // The shadow moves to the landing side once the body's middle is over it.
  const double middle = (s.hips.f + s.sh.f) / 2;
  const bool over = flight.kind == JumpKind::hop ? middle > flight.length / 2 : middle > flight.edge;
  r.shadowGround = over ? flight.toGround : flight.fromGround;
  if (t < order.prep) {
    // A pounce's long crouch wiggles the hips in full; an ordinary jump barely twitches.
    const double k = order.pounce ? 1 : 0.3;
    r.wiggle = k * smoothstep((t - 0.2) / 0.3) * (1 - smoothstep((t - order.prep + 0.25) / 0.2));
  }
  if (!s.contact) r.look = order.to;
  r.direct = {s.hips.f, s.hips.u, s.sh.u, std::hypot(s.sh.f - s.hips.f, s.sh.u - s.hips.u)};
  r.done = t >= flight.total;
  return r;
}

Landing landing(const Flight& flight, double heading) {
  if (flight.keys.empty()) throw Error("jump has no keys");
  Landing l;
  l.length = flight.length;
  l.rise = flight.rise;
  l.pos = {flight.from[0] + std::cos(heading) * flight.length, flight.toGround,
           flight.from[2] + std::sin(heading) * flight.length};
  const JumpKey& last = flight.keys.back();
  for (int i = 0; i < 4; ++i)
    l.footLocal[i] = {last.feet[i].f - flight.length, last.feet[i].u - flight.rise, last.feet[i].side};
  return l;
}

}  // namespace nook
