#pragma once
// Falling leaves from the trees' foliage while the season sheds them, and rain or snow outside
// the window while the weather has precipitation. Both advance on every unpaused step, draw from
// the shared random source (so a seeded run repeats them), and are drawn as instanced quads: this
// is the simulation and the instance matrices (renderer frame) the scene uploads after each step.
// Every list and buffer is sized once, at its greatest count, so a step allocates nothing.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "base/math.hpp"
#include "base/random.hpp"
#include "render/geometry.hpp"
#include "room/room_description.hpp"
#include "world/weather_record.hpp"
#include "world/world_description.hpp"

namespace nook {

inline constexpr int kLeavesPerEmitter = 40;
inline constexpr double kLeafDrop = 360;  // how far a leaf falls before it starts again

// Room frame: x right, y down, z forward; the box lies outside the window wall.
inline constexpr double kPrecipLeft = -200, kPrecipRight = 200;
inline constexpr double kPrecipTop = -380, kPrecipBottom = 330;
inline constexpr double kPrecipNear = 115, kPrecipFar = 340;
inline constexpr double kPrecipMargin = 50;

struct PrecipKind {
  int count;     // drops at intensity 1
  double fall;   // units per second
  double drift;  // share of the wind
  double sway;
  double width, height;  // of the quad
};
// rain, snow; none has no drops.
const PrecipKind& precipKind(Precip kind);

struct LeafEmitter {
  std::string colour;  // empty: palette index 0
  Vec3 center{};       // room frame
  double radius = 0;
  double size = 0;
  double drop = kLeafDrop;
  bool world = false;  // one of the world's trees
};

// One per foliage part of the room and, through the heading transform, of the world.
std::vector<LeafEmitter> leafEmitters(const RoomDescription& room, const WorldDescription* world);

struct Leaf {
  std::size_t emitter = 0;
  Vec3 position{};
  double phase = 0, spin = 0, turn = 0, dropped = 0;
};

struct Drop {
  Precip kind = Precip::none;
  Vec3 position{};
  double phase = 0;
};

class Particles {
 public:
  explicit Particles(std::vector<LeafEmitter> emitters);

  // Advances the leaves at the season's falling share and the drops of the precipitation kind at
  // its intensity, both carried by the wind (room frame, m/s); then writes the instances. Leaves
  // and drops added to fill a count start anywhere along their way down; renewed ones start
  // again at their tree or at the box's top.
  void step(double dt, const Vec3& wind, double falling, Precip kind, double intensity, RandomSource& random);
  // Empties both lists; the drops come back spread over the whole box height.
  void clear();

  const std::vector<LeafEmitter>& emitters() const { return emitters_; }
  const std::vector<Leaf>& leaves() const { return leaves_; }
  const std::vector<Drop>& drops() const { return drops_; }

  // Leaves are drawn by colour: the distinct emitter colours in first-seen order, each with
  // room for every leaf there can be.
  const std::vector<std::string>& leafColours() const { return colours_; }
  int leafCapacity() const { return leafCapacity_; }
  // 16 floats per instance, column-major, `count` of them.
  const float* leafInstances(std::size_t colour) const { return groups_[colour].matrices.data(); }
  int leafCount(std::size_t colour) const { return groups_[colour].count; }
  const float* dropInstances(Precip kind) const;
  int dropCount(Precip kind) const;
  // As of the last step: where the leaves of the room file's plants are (renderer frame; a tree
  // it stands beyond the window counts), where the world's leaves are, and whether any drop
  // falls (drops fall all over the world outside).
  const Aabb& indoorExtent() const { return indoor_; }
  const Aabb& worldExtent() const { return world_; }
  bool dropsFall() const { return dropsFall_; }

 private:
  Leaf newLeaf(std::size_t emitter, RandomSource& random) const;
  static Drop newDrop(Precip kind, bool anywhere, RandomSource& random);
  void writeInstances(const Vec3& wind);

  std::vector<LeafEmitter> emitters_;
  std::vector<std::size_t> emitterColour_;  // emitter -> colour group
  std::vector<std::string> colours_;
  int leafCapacity_ = 1;
  std::vector<Leaf> leaves_;
  std::vector<Drop> drops_;
  struct Group {
    std::vector<float> matrices;
    int count = 0;
  };
  std::vector<Group> groups_;
  std::array<Group, 2> dropGroups_;  // rain, snow
  Aabb indoor_, world_;
  bool dropsFall_ = false;
};

// The quads, in the renderer's x-y plane about the origin: a leaf 1 × 0.7, a drop of its kind's
// size.
MeshData buildLeafQuad();
MeshData buildDropQuad(Precip kind);

}  // namespace nook
