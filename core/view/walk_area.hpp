#pragma once
// Where the viewer may stand: the walk rectangle shrunk by the body's radius, and the
// footprints of the furniture that stands on the floor. Moves slide along what they touch.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "room/room_description.hpp"

namespace nook {

struct Footprint {
  std::string id;
  double x0 = 0, x1 = 0, z0 = 0, z1 = 0;
};

// What stops a move: the walls, or an obstacle by its id.
inline const std::string kWall = "wall";

struct SlideResult {
  Vec2 to{};
  // The distinct blocking answers, x first; they point into the walk area (or at kWall).
  std::array<const std::string*, 2> blocked{};
  int blockedCount = 0;
};

class WalkArea {
 public:
  // None when the room has no `camera.walk`.
  static std::optional<WalkArea> of(const RoomDescription& room);

  const Walk& walk() const { return walk_; }
  const std::vector<Footprint>& footprints() const { return footprints_; }
  // kWall, the first footprint's id the body would overlap at (x, z), or null when free.
  const std::string* probe(Vec2 p) const;
  // Along x, then from there along z; each axis goes as far as it is free.
  SlideResult slide(Vec2 from, Vec2 step) const;

 private:
  const std::string* moveAlong(Vec2& p, double amount, int axis) const;

  Walk walk_;
  std::vector<Footprint> footprints_;
};

}  // namespace nook
