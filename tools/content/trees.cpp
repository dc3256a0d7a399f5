#include "trees.hpp"

#include <algorithm>
#include <cmath>

#include "rng.hpp"

namespace nook::content {
namespace {

struct Grower {
  const TreeSpec& spec;
  Rng rng;
  std::vector<Blob> wood;
  std::vector<Vec3> tips;  // where twigs end: leaves gather there

  // A slim ellipsoid from a to b of the given radius.
  void segment(const Vec3& a, const Vec3& b, double radius) {
    const Vec3 d = b - a;
    const double len = length(d), h = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    Blob blob;
    blob.center = (a + b) * 0.5;
    blob.radii = {len * 0.58, radius, radius};
    blob.tilt = std::atan2(-d[1], h);
    blob.yaw = std::atan2(d[2], d[0]);
    wood.push_back(blob);
  }

  // Is a point inside the crown's ellipsoid (scaled by k)?
  bool inCrown(const Vec3& p, double k) const {
    const Vec3 q = p - spec.crown;
    const Vec3& r = spec.crownRadii;
    return (q[0] * q[0]) / (r[0] * r[0]) + (q[1] * q[1]) / (r[1] * r[1]) + (q[2] * q[2]) / (r[2] * r[2]) <= k * k;
  }

  // A branch from `from` toward `to`, bending a little on the way, thinning from r0 to r1; it
  // forks into `children` side branches, each one level finer.
  void branch(const Vec3& from, const Vec3& to, double r0, double r1, int level) {
    const double len = length(to - from);
    // Limbs bend over a few segments; the finer branches are a segment or two.
    const int steps = std::max(level == 0 ? 2 : 1, int(len / (spec.leafSize * (level == 0 ? 4.0 : 3.2))));
    Vec3 p = from;
    Vec3 bend = {rng.range(-1, 1), rng.range(-0.6, 0.2), rng.range(-1, 1)};
    bend = bend * (len * 0.08);
    std::vector<Vec3> points{p};
    for (int i = 1; i <= steps; ++i) {
      const double t = double(i) / steps;
      const Vec3 q = from + (to - from) * t + bend * std::sin(t * kPi);
      segment(p, q, r0 + (r1 - r0) * t);
      p = q;
      points.push_back(q);
    }
    if (level >= spec.twigLevels) {
      tips.push_back(p);
      return;
    }
    const int children = level == 0 ? 2 + rng.below(2) : 1 + rng.below(2);
    for (int c = 0; c < children; ++c) {
      const double at = 0.35 + 0.6 * (c + rng.uniform()) / children;
      const Vec3 start = points[std::min<std::size_t>(points.size() - 1, std::size_t(at * steps))];
      // Side branches head outward and up, staying within the crown.
      Vec3 dir = normalize(to - from);
      Vec3 side = normalize(Vec3{rng.range(-1, 1), rng.range(-0.9, 0.1), rng.range(-1, 1)});
      Vec3 goal = start + normalize(dir * 0.6 + side) * (len * (level == 0 ? 0.55 : 0.5));
      for (int tries = 0; tries < 4 && !inCrown(goal, 1.0); ++tries) goal = (goal + spec.crown) * 0.5;
      const double rs = r0 + (r1 - r0) * at;
      branch(start, goal, rs * 0.6, rs * 0.25, level + 1);
    }
    tips.push_back(p);
  }
};

}  // namespace

std::vector<Json> growTree(const TreeSpec& s) {
  Grower g{s, Rng(s.seed), {}, {}};
  const Vec3 fork = s.foot + Vec3{0, -s.trunkHeight, 0};
  std::vector<Json> parts;
  parts.push_back(tube({s.foot[0], s.foot[2]}, fork[1] - s.trunkRadius, s.foot[1], s.trunkRadius * 0.72,
                       s.trunkRadius, false, Face::colour("bark"), s.shadow));
  // The leader carries on up the middle; the limbs spread round it.
  const Vec3 top = s.crown + Vec3{0, -s.crownRadii[1] * 0.75, 0};
  g.branch(fork + Vec3{0, s.trunkRadius, 0}, top, s.trunkRadius * 0.7, s.trunkRadius * 0.2, 0);
  const double turn = g.rng.range(0, 2 * kPi);
  for (int i = 0; i < s.limbs; ++i) {
    const double yaw = turn + 2 * kPi * (i + g.rng.range(-0.25, 0.25)) / s.limbs;
    const double rise = g.rng.range(0.15, 0.75);
    const Vec3 dir = {std::cos(yaw) * std::cos(rise), -std::sin(rise), std::sin(yaw) * std::cos(rise)};
    const Vec3 end = s.crown + Vec3{dir[0] * s.crownRadii[0], dir[1] * s.crownRadii[1], dir[2] * s.crownRadii[2]} *
                                   g.rng.range(0.7, 0.9);
    g.branch(fork + Vec3{0, g.rng.range(0, s.trunkRadius * 2), 0}, end, s.trunkRadius * 0.55,
             s.trunkRadius * 0.12, 0);
  }
  const Sway sway{fork[1], s.sway};
  parts.push_back(ellipsoids(g.wood, Face::colour("bark"), false, sway, s.shadow));

  // Leaf clusters: most gather round the twig tips, the rest fill the crown's shell; none on
  // the far side, which no one in the room sees.
  std::vector<Blob> light, dark;
  const Vec3 sun = normalize(Vec3{-0.35, -1, -0.45});
  auto outward = [&](const Vec3& p) {
    return normalize(Vec3{(p[0] - s.crown[0]) / s.crownRadii[0], (p[1] - s.crown[1]) / s.crownRadii[1],
                          (p[2] - s.crown[2]) / s.crownRadii[2]});
  };
  auto place = [&](const Vec3& p) {
    const double size = s.leafSize * g.rng.range(0.75, 1.25);
    // Broad side toward the room: the narrow x radius lies along the view, whatever the yaw's
    // small wobble.
    Blob b{p, {size * 0.22, size * 0.72, size}, kPi / 2 + g.rng.range(-0.6, 0.6), g.rng.range(-0.5, 0.5)};
    const bool lit = dot(outward(p), sun) + g.rng.range(-0.45, 0.45) > -0.05;
    auto& list = lit ? light : dark;
    if (int(list.size()) < s.leafClusters) list.push_back(b);
    else if (int((lit ? dark : light).size()) < s.leafClusters) (lit ? dark : light).push_back(b);
  };
  const int wanted = 2 * s.leafClusters;
  for (int i = 0; int(light.size() + dark.size()) < wanted && i < wanted * 8; ++i) {
    Vec3 p;
    if (i % 2 == 0 && !g.tips.empty()) {
      const Vec3& tip = g.tips[std::size_t(g.rng.below(int(g.tips.size())))];
      p = tip + Vec3{g.rng.range(-1, 1), g.rng.range(-1, 0.6), g.rng.range(-1, 1)} * (s.leafSize * 0.8);
    } else {
      const Vec3 u = normalize(Vec3{g.rng.range(-1, 1), g.rng.range(-1, 1), g.rng.range(-1, 1)});
      const double r = 0.7 + 0.3 * std::sqrt(g.rng.uniform());
      p = s.crown + Vec3{u[0] * s.crownRadii[0], u[1] * s.crownRadii[1], u[2] * s.crownRadii[2]} * r;
    }
    if (!g.inCrown(p, 1.08) || outward(p)[2] > 0.3) continue;
    place(p);
  }
  parts.push_back(ellipsoids(light, Face::colour("treeLeaf"), true, sway, s.shadow));
  parts.push_back(ellipsoids(dark, Face::colour("treeLeafD"), true, sway, s.shadow));
  return parts;
}

}  // namespace nook::content
