#pragma once
// Jumps: the cat changes surface only by a choreographed leap. When a jump step begins, a few key
// frames for the hips, the shoulders and the four feet are laid out in a flat frame along the
// jump (forward from the take-off point along the heading, up from the take-off ground); each tick
// samples them with smooth curves. The cat's position stays put through the flight and is moved
// to the landing point in one go at the end, with the body shifted back by the same amount.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cat/cat_description.hpp"

namespace nook {

enum class JumpKind { hop, up, down };
const char* jumpKindName(JumpKind k);

// What a jump step asks for.
struct JumpOrder {
  Vec3 to{};           // content point of the landing
  double edge = 0;     // from the take-off point to the edge the jump clears
  FinalStance final = FinalStance::stand;
  double prep = 0;     // seconds of crouch before take-off
  std::string surface; // the surface landed on
  bool pounce = false;
  // Where the edge was measured from, when that is a fixed take-off point (a link's start): a cat
  // that stops short of it or beyond has the edge nearer or further.
  std::optional<Vec3> measuredFrom;
};

// A point of the jump frame: forward along the heading, up from the take-off ground.
struct JumpPoint {
  double f = 0, u = 0;
};
struct JumpFoot {
  double f = 0, u = 0, side = 0;
  bool planted = false;
};
struct JumpKey {
  double t = 0;
  CatPose pose = CatPose::STAND;
  JumpPoint hips, sh;
  std::array<JumpFoot, 4> feet{};  // by leg
};

// Laid out at the jump's first tick and kept until the landing (and after it as the last jump).
struct Flight {
  Vec3 from{};
  double fromGround = 0, toGround = 0;
  double rise = 0;  // positive: upward
  double length = 0;
  double edge = 0;  // from where the cat took off
  JumpKind kind = JumpKind::hop;
  std::vector<JumpKey> keys;
  double total = 0;
};

// The body at take-off: the first key starts from it.
struct TakeOffBody {
  double hipF = 0, hipU = 0, shU = 0, spine = 0;
  std::array<Vec3, 4> footLocal{};  // forward, up, side
};

JumpKind jumpKind(const CatDescription& d, bool pounce, double rise);
Flight buildFlight(const CatDescription& d, const JumpOrder& order, const Vec3& pos, const TakeOffBody& body);

struct JumpSample {
  CatPose pose = CatPose::STAND;
  JumpPoint hips, sh;
  std::array<JumpFoot, 4> feet{};
  bool contact = false;  // the front-left paw of the segment's end key is down
};
// Fails with "jump key <index> is missing" when the list has fewer than two keys.
JumpSample sampleJump(const CatDescription& d, const std::vector<JumpKey>& keys, double t);

// One tick of a running jump, `t` seconds after the step began.
struct JumpFrame {
  JumpSample sample;
  bool grounded = true;
  double shadowGround = 0;
  double wiggle = 0;
  std::optional<Vec3> look;
  std::array<double, 4> direct{};  // hipF, hipU, shU, spine
  bool done = false;
};
JumpFrame jumpFrame(const CatDescription& d, const Flight& flight, const JumpOrder& order, double t);

// Where the cat stands after the flight and how much its body shifts back so nothing moves on
// screen: subtract `length` from hipF and `rise` from hipU and shU. Fails with "jump has no keys".
struct Landing {
  Vec3 pos{};
  double length = 0, rise = 0;
  std::array<Vec3, 4> footLocal{};
};
Landing landing(const Flight& flight, double heading);

}  // namespace nook
