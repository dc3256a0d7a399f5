#pragma once
// The cat's body: its state of one moment (parameters, feet, blink and twitches) turned into
// coloured ellipsoids and two ear triangles in the content frame, with the point the head is at
// and where its shadow blob goes. The model keeps no state; its buffer is sized once and refilled.
#include <array>
#include <functional>
#include <vector>

#include "base/math.hpp"
#include "cat/cat_description.hpp"

namespace nook {

// How far a paw's middle lies ahead of its foot point (the bottom of the leg).
inline constexpr double kPawAhead = 0.3;

enum class CatPart : int { hips, belly, chest, neck, head, muzzle, tongue, ear, upperarm, thigh, shin, paw, tail };

struct BodyInput {
  Vec3 pos{};
  double heading = 0;
  Params params{};
  double time = 0;
  std::array<Vec3, 4> feet{};  // per leg: forward, up, side in the cat frame
  double swingFront = 0, swingHind = 0;
  bool grounded = true;
  // In the air, how far above the cat's position the ground under it lies where that is lower
  // (a jump down); the ground is at the position otherwise.
  double groundUp = 0;
  double groundW = 1;
  // The content y of the ground under a content point (x, z), where it may differ from the
  // ground the body stands on (the rug's edge, the basket's rim); unset, the ground is flat.
  std::function<double(double x, double z)> groundAt;
  double blink = 0;
  std::array<double, 2> earTwitch{};
  double flick = 0;
};

struct CatPrim {
  bool triangle = false;
  CatPart part = CatPart::hips;
  // Ellipsoid: centre, unit axes and a radius along each.
  Vec3 c{};
  std::array<Vec3, 3> axes{};
  Vec3 r{};
  double eye = 1, mouth = 0, k = 0;
  // Triangle: corners and the head's forward vector.
  std::array<Vec3, 3> v{};
  Vec3 front{};
};

struct CatShadow {
  Vec3 center{}, dir{1, 0, 0}, side{0, 0, 1};
};

struct CatModel {
  std::vector<CatPrim> prims;
  Vec3 head{};
  CatShadow shadow;
  double ground = 0;
};

// Rebuilds `out` from the body state (the cat file's tuning gives the sizes); `out.ground` is
// left to the caller.
void buildBody(const CatTuning& tuning, const BodyInput& in, CatModel& out);

// The soft two-bone joint for a leg (cat frame): the reach is softened beyond `soft` × the full
// length so it approaches it without getting there.
// It bends in the plane across `side` (the body's left): back for a front leg, forward for a
// hind one, with `forward` the body's forward direction.
Vec3 softJoint(const Vec3& root, const Vec3& target, double l1, double l2, double soft, bool front,
               const Vec3& side = {0, 0, 1}, const Vec3& forward = {1, 0, 0});

}  // namespace nook
