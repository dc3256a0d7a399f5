#pragma once
// The feet: planted on the ground while the cat stands in a planted pose, stepping along an arc
// when the gait clock says it is a leg's turn, when the ground under a foot has fallen away, or
// when a standing cat has drifted too far from one; following their rest points otherwise.
#include <array>
#include <string>

#include "cat/cat_description.hpp"
#include "cat/cat_state.hpp"

namespace nook {

// Per leg the rest position from the parameters: forward, up, side.
std::array<Vec3, 4> restFeet(const Params& p);

// Every foot planted at its entry of `local` (cat frame), its step cleared, full weight.
void snapFeet(std::array<Foot, 4>& feet, const Vec3& pos, double heading, const std::array<Vec3, 4>& local);

struct StepInputs {
  Vec3 pos{};
  double heading = 0, speed = 0, omega = 0;
  const Params* params = nullptr;
  const Params* velocities = nullptr;  // how fast the rest positions move, when known
  bool planted = false;  // the pose keeps the feet on the ground
  bool grounded = true;
  double gaitPhase = 0, gaitAmp = 0;
  double dt = 0;
  const std::string* surface = nullptr;  // feet stand on its foot ground
};

struct StepOutput {
  std::array<Vec3, 4> local{};
  double front = 0, hind = 0;
};

StepOutput stepFeet(const CatDescription& d, std::array<Foot, 4>& feet, const StepInputs& in);

// Cat frame (forward, up, side) to content and back.
Vec3 catToContent(const Vec3& pos, double heading, const Vec3& local);
Vec3 contentToCat(const Vec3& pos, double heading, const Vec3& point);

}  // namespace nook
