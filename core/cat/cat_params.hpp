#pragma once
// The cat's body parameters and pose names. A parameter record is a fixed array indexed by
// `Param`; the names, in this order, are how the cat file's records are keyed.
#include <array>
#include <cstddef>

namespace nook {

// Plain enumerators in their own namespace: they index arrays, and names such as `roll` or `curl`
// stay out of the rest of the core.
namespace param {
enum Index : int {
  spine, hipF, hipU, shU, curl, roll, neckPitch, neckLen, headYaw, headPitch, headRoll, earBack, eyeOpen, mouth,
  tailPitch, tailCurve, tailYaw, tailWrap, tailSway, flf, fls, flu, frf, frs, fru, hlf, hls, hlu, hrf, hrs, hru,
  lick, knead, scratch, wiggle, breath, breathRate,
};
}  // namespace param
using Param = param::Index;
inline constexpr std::size_t kParamCount = 37;
inline constexpr std::array<const char*, kParamCount> kParamNames = {
    "spine",     "hipF",      "hipU",     "shU",     "curl",     "roll",     "neckPitch", "neckLen",
    "headYaw",   "headPitch", "headRoll", "earBack", "eyeOpen",  "mouth",    "tailPitch", "tailCurve",
    "tailYaw",   "tailWrap",  "tailSway", "flf",     "fls",      "flu",      "frf",       "frs",
    "fru",       "hlf",       "hls",      "hlu",     "hrf",      "hrs",      "hru",       "lick",
    "knead",     "scratch",   "wiggle",   "breath",  "breathRate"};

enum class CatPose : int {
  STAND, WALK, SIT, LOAF, CURL, SIDE, CROUCH, STRETCH_FRONT, STRETCH_BACK, JUMP_PREP, JUMP_PUSH, JUMP_FLY,
  JUMP_REACH, JUMP_LAND, KNEAD,
};
inline constexpr std::size_t kPoseCount = 15;
inline constexpr std::array<const char*, kPoseCount> kPoseNames = {
    "STAND",        "WALK",      "SIT",       "LOAF",     "CURL",       "SIDE",      "CROUCH", "STRETCH_FRONT",
    "STRETCH_BACK", "JUMP_PREP", "JUMP_PUSH", "JUMP_FLY", "JUMP_REACH", "JUMP_LAND", "KNEAD"};

using Params = std::array<double, kParamCount>;

// A partial record: the parameters it names and their values. Fixed size, so a tick's overrides
// never allocate.
struct Overrides {
  Params value{};
  std::array<bool, kParamCount> has{};
  Overrides& set(Param p, double v) {
    value[p] = v;
    has[p] = true;
    return *this;
  }
  void layOver(Params& targets) const {
    for (std::size_t i = 0; i < kParamCount; ++i)
      if (has[i]) targets[i] = value[i];
  }
  void add(const Overrides& more) {
    for (std::size_t i = 0; i < kParamCount; ++i)
      if (more.has[i]) set(Param(i), more.value[i]);
  }
  bool operator==(const Overrides&) const = default;
};

// Legs in their fixed order; left legs have side sign +1.
namespace leg {
enum Index : int { fl, fr, hl, hr };
}
using Leg = leg::Index;
inline constexpr std::array<const char*, 4> kLegNames = {"fl", "fr", "hl", "hr"};

}  // namespace nook
