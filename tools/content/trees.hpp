#pragma once
// Trees grown from a seed: a trunk tube, limbs and twigs as chains of slim ellipsoids, and leaf
// clusters in the crown split into a light and a dark foliage part (the seasons recolour both; in
// spring the dark part blossoms). Limbs, twigs and leaves sway from the fork up, so the trunk
// and the crown stay joined in any wind.
//
// Trees are only ever seen from the room, so the clusters sit in the crown's shell on the side
// facing it (−z) and over the top; each cluster is a flattened ellipsoid whose narrow radius
// (x) also sets the size of the leaves it sheds.
#include <cstdint>
#include <vector>

#include "content/json.hpp"
#include "parts.hpp"

namespace nook::content {

struct TreeSpec {
  Vec3 foot{};               // where the trunk meets the ground
  double trunkHeight = 100;  // from the foot to the fork
  double trunkRadius = 4;
  Vec3 crown{};              // centre of the crown
  Vec3 crownRadii{};         // half extents of the crown
  int limbs = 6;
  int leafClusters = 300;    // per foliage part
  double leafSize = 4;       // mean radius of a leaf cluster across its broad side
  int twigLevels = 2;        // how many times limbs fork
  double sway = 0.01;        // bend per unit of height above the fork and metre per second of wind
  std::uint64_t seed = 1;
  Shadow shadow = Shadow::none;
};

// Four parts: the trunk, the branches, the light foliage, the dark foliage.
std::vector<Json> growTree(const TreeSpec& spec);

}  // namespace nook::content
