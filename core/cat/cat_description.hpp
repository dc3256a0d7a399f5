#pragma once
// The cat description: everything the cat file holds — body and gait tuning, the pose library,
// the yawn overlay, the cat's own map of its room and the choreography of its jumps — read
// through its schema and checked for the places and heights the cat relies on.
#include <array>
#include <string>
#include <vector>

#include "base/math.hpp"
#include "cat/cat_params.hpp"
#include "content/schema.hpp"

namespace nook {

using Pair = std::array<double, 2>;

struct CatBody {
  Pair frontLeg{}, hindLeg{};
  double walkSpeed = 0, stride = 1, stance = 0, stepLift = 0, turnRate = 0, turnGain = 0;
  double speedSmooth = 1, turnSmooth = 1, groundSmooth = 1;
  double arrive = 0, slowRadius = 0, minSpeed = 0, standUpDelay = 0, energyDrain = 0;
  std::int64_t tailSegments = 2;
  double tailSegment = 0, groundClear = 0, maxDt = 0.05;
};

struct StepTuning {
  double swing = 0, settleTime = 1, settle = 0, moving = 0, lift = 0, liftPerSpeed = 0, weightSmooth = 1;
  double turnReach = 0, raised = 0, lateStart = 0, perUnit = 0, clearance = 0, obstacle = 0;
};

struct Bob {
  double hip = 0, shoulder = 0, roll = 0;
};

struct IdleTiming {
  double min = 0, max = 0, length = 0;
};
struct EarTwitchTiming {
  double min = 0, max = 0, length = 0, strength = 0;
};

struct ShadowTuning {
  double length = 0, width = 0, fade = 1, band = 0, soft = 0;
};

struct RigSizes {
  Pair frontLimb{}, hindLimb{};
  Vec3 paw{}, hips{}, belly{}, chest{}, head{}, muzzle{}, tongue{};
  double neck = 0, tailRoot = 0, tailTip = 0;
};

struct CatTuning {
  CatBody CAT;
  Params SMOOTH{};
  StepTuning STEP;
  std::array<double, 4> FOOTFALL{};  // by leg
  Bob BOB;
  IdleTiming BLINK;
  EarTwitchTiming EAR_TWITCH;
  IdleTiming TAIL_FLICK;
  ShadowTuning SHADOW;
  RigSizes RIG;
  double LICK_HZ = 0, KNEAD_HZ = 0, SCRATCH_HZ = 0, WIGGLE_HZ = 0;
  std::vector<CatPose> PLANTED_POSES;
  double SOFT_IK = 0, GROUND_BLEND = 1;
};

struct CatPlace {
  std::string surface;
  Vec3 pos{};
  double heading = 0;
};

enum class FinalStance { stand, sit };

struct CatLink {
  std::string from, to;
  Vec3 start{}, end{};
  double edge = 0;
  FinalStance final = FinalStance::stand;
};

struct JumpTiming {
  double prep = 0, airSmooth = 1, pouncePrep = 1, pounceDistance = 0, hopRise = 0;
};

struct RugArea {
  double x0 = 0, x1 = 0, z0 = 0, z1 = 0, y = 0;
};

struct FloorMap {
  double y = 0, zMin = 0, zMax = 0, margin = 0, visible = 0, right = 0;
  Pair detour{};
  double via = 0, viaFrom = 0;
};

struct Circle {
  double x = 0, z = 0, r = 0;
};

struct Ceiling {
  double x0 = 0, x1 = 0, z0 = 0, z1 = 0, y = 0;
};

struct Basket {
  double x = 0, z = 0, outer = 0, inner = 0, rim = 0, cushion = 0, floor = 0;
};

struct CatMap {
  schema::OrderedMap<CatPlace> PLACES;
  std::vector<CatLink> LINKS;
  JumpTiming JUMP;
  RugArea RUG;
  FloorMap FLOOR;
  Circle CATBED_AVOID;
  std::vector<Ceiling> CEILINGS;
  schema::OrderedMap<double> SURFACE_Y;
  Vec3 CAMERA_POINT{}, OUTSIDE_POINT{}, BOOKS_POINT{};
  Basket CATBED;
};

struct UpChoreo {
  double push = 0, reachBase = 0, reachPerRise = 0, pull = 0;
};
struct DownChoreo {
  double lean = 0, fallBase = 0, fallPerDrop = 0, compress = 0;
};
struct HopChoreo {
  double push = 0, airBase = 0, airPerDistance = 0, reach = 0, compress = 0, apex = 0, pounceApex = 0;
};
struct Choreo {
  double stepLift = 0, stepLiftMax = 0, stepMin = 0, contact = 0, settle = 1;
  UpChoreo up;
  DownChoreo down;
  HopChoreo hop;
};
struct FinalBody {
  Pair hips{}, sh{};
  std::array<Pair, 4> feet{};  // by leg
};
struct FinalBodies {
  FinalBody stand, sit;
};
struct CatJumps {
  Choreo CHOREO;
  std::array<double, 4> FEET_SIDE{};  // by leg
  FinalBodies FINAL;
  const FinalBody& final(FinalStance s) const { return s == FinalStance::sit ? FINAL.sit : FINAL.stand; }
};

struct CatDescription {
  CatTuning tuning;
  std::array<Params, kPoseCount> poses{};
  Overrides yawn;
  CatMap places;
  CatJumps jumps;

  const Params& pose(CatPose p) const { return poses[static_cast<int>(p)]; }
};

// The places every routine relies on, in the order the cross-check names them.
inline constexpr std::array<const char*, 12> kRequiredPlaces = {
    "bed", "books", "catbed", "desk", "front", "rug", "rugHunt", "sill", "hideHead", "hideHeadDoor", "hideFoot",
    "hideFootDoor"};

const schema::Schema<CatDescription>& catDescriptionSchema();

}  // namespace nook
