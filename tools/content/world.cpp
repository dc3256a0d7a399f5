// The world outside the window, in the world frame (x west, y down, z south; for the room,
// which faces south, the same as its own frame). Street level is y 190, about four and a half
// metres under the room's floor; the pavements stand 4 higher. Across the street a row of houses
// fronts at z 560, a taller row behind it at z 980, and three trees line the far pavement.
//
// Sections: the street, the houses, the trees.
#include <array>
#include <cmath>
#include <string>

#include "facades.hpp"
#include "library.hpp"
#include "parts.hpp"
#include "rng.hpp"
#include "trees.hpp"

namespace nook::content {
namespace {

constexpr double kGround = 190, kKerb = 186, kTexel = 4;

Face col(const char* name) { return Face::colour(name); }

// Lit in the four dark stages, plain glass by day.
Face litAtNight(const char* day, const char* night) {
  Face f = Face::colour(day);
  for (const char* stage : {"night", "dawn", "sunset", "dusk"}) f.variant(stage, Face::colour(night));
  return f;
}

// ---------------------------------------------------------------------------------------------
// The street

Json street(Library& lib) {
  const auto& c = lib.colours;
  auto& t = lib.textures;
  std::vector<Json> parts = {
      quad({-1400, kKerb, 106}, {2800, 0, 0}, {0, 0, 62}, col("pave"), Shadow::none),
      quad({-1400, kKerb, 168}, {2800, 0, 0}, {0, 4, 0}, col("trim"), Shadow::none),
      quad({-1400, kGround, 168}, {2800, 0, 0}, {0, 0, 262}, Face::texture(t.add(asphalt(c))), Shadow::none),
      quad({-1400, kKerb, 430}, {2800, 0, 0}, {0, 4, 0}, col("trim"), Shadow::none),
      quad({-1400, kKerb, 430}, {2800, 0, 0}, {0, 0, 130}, Face::texture(t.add(pavement(c))), Shadow::none),
  };
  // Street lamps on the far pavement: a post, an arm over the road, a lantern lit at night.
  for (double x : {-250.0, 70.0, 390.0}) {
    parts.push_back(tube({x, 440}, -38, kKerb, 1.6, 2.4, false, col("cloudDark"), Shadow::none));
    parts.push_back(ellipsoids({{{x, -38, 432}, {1.2, 1.2, 8.5}, kPi / 2, 0}}, col("cloudDark"), false, std::nullopt,
                               Shadow::none));
    parts.push_back(ellipsoids({{{x, -31, 424}, {6, 5, 6}}}, litAtNight("glass", "litWindow"), false, std::nullopt,
                               Shadow::none));
  }
  return object("street", std::move(parts));
}

// ---------------------------------------------------------------------------------------------
// The houses

struct Row {
  const char* name;
  double z;
  int count;
  double startX;
  int minFloors, maxFloors;
  std::uint64_t seed;
};

std::vector<Json> houses(Library& lib, const Row& row, int& nextWindow) {
  const auto& c = lib.colours;
  auto& t = lib.textures;
  Rng rng(row.seed);
  std::vector<Json> out;
  double x = row.startX;
  int lastWall = -1;
  for (int i = 0; i < row.count; ++i) {
    HouseStyle s;
    s.floors = row.minFloors + rng.below(row.maxFloors - row.minFloors + 1);
    s.bays = 2 + rng.below(3);
    s.width = 12 + s.bays * 11 + rng.below(5);
    s.gable = rng.chance(0.35);
    s.gableHeight = 10 + s.width / 3;
    do s.wall = rng.below(3);
    while (s.wall == lastWall);
    lastWall = s.wall;
    s.shutters = rng.chance(0.35);
    s.shop = rng.chance(0.3);
    s.seed = row.seed * 100 + std::uint64_t(i);
    const HouseFront front = houseFront(c, s, nextWindow);
    const double w = s.width * kTexel, h = front.day.height() * kTexel;
    const double top = kGround - h, eaves = top + front.eaves * kTexel;
    Face face = Face::texture(t.add(front.day));
    const std::string lit = t.add(front.lit);
    for (const char* stage : {"night", "dawn", "sunset", "dusk"}) face.variant(stage, Face::texture(lit));
    std::vector<Json> parts = {quad({x, top, row.z}, {w, 0, 0}, {0, h, 0}, face, Shadow::none)};
    if (!s.gable) {
      // A roof rising back from the eaves to a ridge, its chimneys standing above the ridge.
      const double depth = 40 + rng.below(30), rise = 50 + rng.below(40);
      const int rows = int(std::lround(std::sqrt(depth * depth + rise * rise) / kTexel));
      const int chimneys = rng.below(3);
      const IndexMap tiles = roofTiles(c, s.width + 2, rows, chimneys, s.seed);
      const Vec3 ridge = {x - kTexel, eaves - rise, row.z + depth}, down = {0, rise, -depth - 2};
      const double k = double(tiles.height()) / rows;
      const Vec3 origin = ridge - down * (k - 1);
      parts.push_back(quad(origin, {w + 2 * kTexel, 0, 0}, down * k, Face::texture(t.add(tiles)), Shadow::none));
    }
    out.push_back(object(std::string(row.name) + "-" + std::to_string(i), std::move(parts)));
    x += w;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The trees on the far pavement

Json streetTree(const std::string& id, double x, double height, std::uint64_t seed) {
  TreeSpec s;
  s.foot = {x, kKerb, 478};
  s.trunkHeight = height * 0.45;
  s.trunkRadius = 6;
  s.crown = {x, kKerb - height * 0.72, 478};
  s.crownRadii = {height * 0.36, height * 0.34, height * 0.3};
  s.limbs = 4;
  s.leafClusters = 26;
  s.leafSize = 30;
  s.twigLevels = 2;
  s.sway = 0.008;
  s.seed = seed;
  return object(id, growTree(s));
}

}  // namespace

Json buildWorldObjects(Library& lib) {
  Json objects = Json::array();
  objects.push_back(street(lib));
  int nextWindow = 1;
  for (auto& house : houses(lib, {"house-7", 560, 11, -1000, 2, 3, 7}, nextWindow)) objects.push_back(std::move(house));
  for (auto& house : houses(lib, {"house-19", 980, 10, -1500, 4, 6, 19}, nextWindow)) objects.push_back(std::move(house));
  objects.push_back(streetTree("street-tree-3", -420, 250, 3));
  objects.push_back(streetTree("street-tree-5", -160, 270, 5));
  objects.push_back(streetTree("street-tree-8", 150, 240, 8));
  return objects;
}

}  // namespace nook::content
