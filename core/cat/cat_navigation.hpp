#pragma once
// Route planning on the cat's map. A wish to reach a place becomes walk legs, turns and jumps
// along the authored links, planned in advance on a snapshot of the cat that advances as if each
// planned step had already been taken. Floor walks leave the back strip straight along z and go
// around the basket on its front side.
#include <optional>
#include <string>
#include <vector>

#include "base/random.hpp"
#include "cat/cat_description.hpp"
#include "cat/cat_jumps.hpp"

namespace nook {

// Where the planner believes the cat will be.
struct NavSnapshot {
  std::string surface;
  Vec3 pos{};
  double heading = 0;
};

// A planned walk leg, turn or jump.
struct RouteStep {
  enum class Type { walk, face, jump };
  Type type = Type::walk;
  Vec2 to{};           // walk: the leg's end (x, z)
  double heading = 0;  // face
  JumpOrder jump;      // jump
};
using Route = std::vector<RouteStep>;

// The heading of the jump along a link, from its start toward its end.
double linkHeading(const CatLink& l);

// Surfaces from `from` to `to` along links, fewest jumps first, ties to the earlier link; just
// [from] when none leads there.
std::vector<std::string> surfaceRoute(const CatDescription& d, const std::string& from, const std::string& to);

// The waypoints of a floor walk from a to b (a itself not included), with arcs around the basket.
std::vector<Vec2> floorRoute(const CatDescription& d, const Vec2& a, const Vec2& b);
// Points on the circle around the basket from p to q, both ends included, the front way round.
std::vector<Vec2> basketArc(const CatDescription& d, const Vec2& p, const Vec2& q);

// Walk legs from the snapshot's position to the point's x and z; does not advance the snapshot.
Route walkLegs(const CatDescription& d, const NavSnapshot& s, const Vec3& point);
// To `pos` on `surface`, turned to `heading` when given; advances the snapshot to the route's end.
// Fails with "cat link <from>→<to> is missing" for a broken surface route.
Route planRoute(const CatDescription& d, NavSnapshot& s, const std::string& surface, const Vec3& pos,
                std::optional<double> heading);
Route planToPlace(const CatDescription& d, NavSnapshot& s, const std::string& name);

// A random point in the floor band the cat explores, clear of the basket; the `front` place after
// twenty misses.
Vec3 explorePoint(const CatDescription& d, RandomSource& random);

}  // namespace nook
