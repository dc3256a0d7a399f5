#include "cat/cat_navigation.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

#include "base/error.hpp"
#include "cat/cat_map.hpp"

namespace nook {
namespace {

constexpr double kSamePoint = 0.3;
// Basket arcs run just outside the avoided circle, in steps of at most 30 degrees.
constexpr double kBasketArcMargin = 0.5, kBasketArcStep = kPi / 6;

double dist(const Vec2& a, const Vec2& b) { return std::hypot(b[0] - a[0], b[1] - a[1]); }

// Distance from c to the closest point of the segment p–q.
double segmentDistance(const Vec2& p, const Vec2& q, const Vec2& c) {
  const double dx = q[0] - p[0], dz = q[1] - p[1], len2 = dx * dx + dz * dz;
  const double t = len2 > 0 ? clamp01(((c[0] - p[0]) * dx + (c[1] - p[1]) * dz) / len2) : 0;
  return dist({p[0] + t * dx, p[1] + t * dz}, c);
}

Vec2 basketCentre(const CatDescription& d) { return {d.places.CATBED_AVOID.x, d.places.CATBED_AVOID.z}; }

bool passesBasket(const CatDescription& d, const Vec2& p, const Vec2& q) {
  return segmentDistance(p, q, basketCentre(d)) < d.places.CATBED_AVOID.r;
}

RouteStep walkTo(const Vec2& to) { return {RouteStep::Type::walk, to, 0, {}}; }
RouteStep faceTo(double heading) { return {RouteStep::Type::face, {}, heading, {}}; }

// Into the basket the cat stops this far short of its rim and turns to face where it is going,
// then steps over from a standstill: walking in at speed, and turning, its legs would kick over
// the rim or through it.
constexpr double kRimPause = 2.5;

// Where a cat walking to w inside the circle (c, radius) from the direction of p meets it: on
// the line w–p, outside the circle.
Vec2 meeting(const Vec2& w, const Vec2& p, const Vec2& c, double radius) {
  const double len = dist(w, p);
  const Vec2 u{(p[0] - w[0]) / len, (p[1] - w[1]) / len}, o{w[0] - c[0], w[1] - c[1]};
  const double along = u[0] * o[0] + u[1] * o[1];
  const double t = -along + std::sqrt(std::max(0.0, along * along - (o[0] * o[0] + o[1] * o[1] - radius * radius)));
  return {w[0] + t * u[0], w[1] + t * u[1]};
}

}  // namespace

double linkHeading(const CatLink& l) { return std::atan2(l.end[2] - l.start[2], l.end[0] - l.start[0]); }

std::vector<std::string> surfaceRoute(const CatDescription& d, const std::string& from, const std::string& to) {
  std::deque<std::vector<std::string>> queue{{from}};
  std::vector<std::string> visited{from};
  while (!queue.empty()) {
    std::vector<std::string> path = std::move(queue.front());
    queue.pop_front();
    if (path.back() == to) return path;
    for (const CatLink& l : d.places.LINKS) {
      if (l.from != path.back() || std::find(visited.begin(), visited.end(), l.to) != visited.end()) continue;
      visited.push_back(l.to);
      auto next = path;
      next.push_back(l.to);
      queue.push_back(std::move(next));
    }
  }
  return {from};
}

std::vector<Vec2> basketArc(const CatDescription& d, const Vec2& p, const Vec2& q) {
  const Vec2 c = basketCentre(d);
  const double rho = d.places.CATBED_AVOID.r + kBasketArcMargin;
  const double a0 = std::atan2(p[1] - c[1], p[0] - c[0]);
  const double shorter = wrapAngle(std::atan2(q[1] - c[1], q[0] - c[0]) - a0);
  const double longer = shorter - 2 * kPi * (shorter >= 0 ? 1 : -1);
  // Of the two ways round, the one whose middle lies nearer the front of the room.
  const double way = std::sin(a0 + shorter / 2) <= std::sin(a0 + longer / 2) ? shorter : longer;
  const int n = std::max(1, int(std::ceil(std::abs(way) / kBasketArcStep)));
  std::vector<Vec2> points;
  points.reserve(n + 1);
  for (int j = 0; j <= n; ++j) {
    const double a = a0 + way * j / n;
    points.push_back({c[0] + rho * std::cos(a), c[1] + rho * std::sin(a)});
  }
  return points;
}

std::vector<Vec2> floorRoute(const CatDescription& d, const Vec2& a, const Vec2& b) {
  const FloorMap& f = d.places.FLOOR;
  std::vector<Vec2> list;
  Vec2 r = a;
  // The back strip is left and approached straight along z.
  if (a[1] > f.viaFrom) {
    r = {a[0], f.via};
    list.push_back(r);
  }
  std::optional<Vec2> in;
  if (b[1] > f.viaFrom) in = Vec2{b[0], f.via};
  if (passesBasket(d, r, in ? *in : b)) list.push_back(f.detour);
  if (in) list.push_back(*in);
  list.push_back(b);

  // Pairs with both ends outside the circle go round it; a pair reaching into the basket is walked
  // straight.
  const Vec2 c = basketCentre(d);
  const double radius = d.places.CATBED_AVOID.r;
  std::vector<Vec2> out;
  out.reserve(list.size() + 16);
  Vec2 p = a;
  for (const Vec2& q : list) {
    if (dist(p, c) >= radius && dist(q, c) >= radius && passesBasket(d, p, q)) {
      const auto arc = basketArc(d, p, q);
      out.insert(out.end(), arc.begin(), arc.end());
    }
    out.push_back(q);
    p = q;
  }
  return out;
}

Route walkLegs(const CatDescription& d, const NavSnapshot& s, const Vec3& point) {
  const Vec2 a{s.pos[0], s.pos[2]}, b{point[0], point[2]};
  Route legs;
  if (dist(a, b) < kSamePoint) return legs;
  if (s.surface != "floor") {
    legs.push_back(walkTo(b));
    return legs;
  }
  const Basket& basket = d.places.CATBED;
  const Vec2 c{basket.x, basket.z};
  const auto points = floorRoute(d, a, b);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vec2& w = points[i];
    const Vec2 p = i ? points[i - 1] : a;
    if (dist(w, c) < basket.outer && dist(p, c) >= basket.outer && dist(p, w) > kSamePoint) {
      const Vec2 stop = meeting(w, p, c, basket.outer + kRimPause);
      // A waypoint closer to the rim than the stop moves out to it; a cat already standing
      // there steps in from where it is.
      const bool beyond = dist(stop, w) >= dist(p, w);
      if (!beyond || i > 0) {
        if (beyond) legs.pop_back();
        legs.push_back(walkTo(stop));
        legs.push_back(faceTo(std::atan2(w[1] - stop[1], w[0] - stop[0])));
      }
    }
    legs.push_back(walkTo(w));
  }
  return legs;
}

Route planRoute(const CatDescription& d, NavSnapshot& s, const std::string& surface, const Vec3& pos,
                std::optional<double> heading) {
  Route steps;
  const auto surfaces = surfaceRoute(d, s.surface, surface);
  for (std::size_t i = 1; i < surfaces.size(); ++i) {
    const std::string& to = surfaces[i];
    const auto& links = d.places.LINKS;
    const auto link =
        std::find_if(links.begin(), links.end(), [&](const CatLink& l) { return l.from == s.surface && l.to == to; });
    if (link == links.end()) throw Error("cat link " + s.surface + "→" + to + " is missing");
    const auto legs = walkLegs(d, s, link->start);
    steps.insert(steps.end(), legs.begin(), legs.end());
    const double h = linkHeading(*link);
    steps.push_back(faceTo(h));
    RouteStep jump{RouteStep::Type::jump, {}, 0,
                   {link->end, link->edge, link->final, d.places.JUMP.prep, to, false, link->start}};
    steps.push_back(std::move(jump));
    s.surface = to;
    s.pos = link->end;
    s.heading = h;
  }
  const auto legs = walkLegs(d, s, pos);
  steps.insert(steps.end(), legs.begin(), legs.end());
  s.pos = pos;
  if (heading) {
    steps.push_back(faceTo(*heading));
    s.heading = *heading;
  }
  return steps;
}

Route planToPlace(const CatDescription& d, NavSnapshot& s, const std::string& name) {
  const CatPlace& p = placeByName(d, name);
  return planRoute(d, s, p.surface, p.pos, p.heading);
}

Vec3 explorePoint(const CatDescription& d, RandomSource& random) {
  const FloorMap& f = d.places.FLOOR;
  const Vec2 c = basketCentre(d);
  for (int i = 0; i < 20; ++i) {
    const double z = random.uniform(f.zMin, f.zMax);
    const double w = z * f.visible - f.margin;
    const double x = random.uniform(-w, std::min(w, f.right));
    if (dist({x, z}, c) > d.places.CATBED_AVOID.r) return {x, groundHeight(d, "floor", x, z), z};
  }
  return placeByName(d, "front").pos;
}

}  // namespace nook
