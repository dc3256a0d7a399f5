#pragma once
// The cat's state record: its motion, its feet, and the plan it is working through. Plan steps
// carry the fields their controllers keep while they run.
#include <array>
#include <deque>
#include <optional>
#include <string>

#include "base/math.hpp"
#include "cat/cat_jumps.hpp"
#include "cat/cat_params.hpp"
#include "cat/cat_steering.hpp"

namespace nook {

// The activities, in the order the interface lists them.
enum class Activity : int {
  sit, sleep, wake, yawn, stretch, loaf, sunbathe, washFace, groomFlank, sitStare, lookAround, scratchEar, knead,
  hunt, sniff, peek,
};
inline constexpr std::array<const char*, 16> kActivityNames = {
    "sit",        "sleep",     "wake",       "yawn",       "stretch", "loaf", "sunbathe", "washFace",
    "groomFlank", "sitStare",  "lookAround", "scratchEar", "knead",   "hunt", "sniff",    "peek"};
std::optional<Activity> activityNamed(const std::string& name);

enum class StepType { walk, face, spin, jump, act };
const char* stepTypeName(StepType t);

struct PlanStep {
  StepType type = StepType::act;
  // act
  Activity activity = Activity::sit;
  double dur = 0;
  std::optional<Vec3> target;  // a fixed look point
  bool watchViewer = false;    // look at the viewer point as it moves
  // kept while an act step runs
  std::optional<Vec3> lookAt;
  bool lookAtViewer = false;
  std::optional<double> lookUntil;
  std::optional<double> side;
  // walk, face, spin
  WalkLeg walk;
  double heading = 0;
  CatPose facePose = CatPose::STAND;
  Spin spin;
  // jump, with its flight once it has begun
  JumpOrder jump;
  std::optional<Flight> run;
};

// The last jump's landing data, kept after its step has gone.
struct LastJump {
  std::string surface;
  Flight run;
};

// What a step controller hands back each tick.
struct StepResult {
  CatPose pose = CatPose::STAND;
  Overrides set;
  std::optional<Vec3> look;
  bool done = false;
  bool fast = false;
  // Jumps drive four body values and the feet directly.
  std::optional<std::array<double, 4>> direct;  // hipF, hipU, shU, spine
  struct Foot {
    Vec3 local{};
    bool planted = false;
  };
  std::optional<std::array<Foot, 4>> feet;
};

struct IdleTimer {
  double wait = 0, t = -1, min = 0, max = 0;
};

struct FootSwing {
  Vec3 from{};
  double start = 0;
  bool timed = false;
  double t = 0;
  std::optional<double> lockY, extra;
};

struct Foot {
  std::optional<Vec3> planted, current;
  std::optional<FootSwing> swing;
  double w = 0, wVel = 0;
  double raise = 0;  // how far a free foot is held up by the ground under it
};

struct CatState {
  Params values{}, velocities{};
  Vec3 pos{};
  double heading = 0;
  std::string surface = "floor";
  bool grounded = true;
  double groundW = 1, groundWVel = 0, groundVel = 0, shadowGround = 0;
  double speed = 0, speedVel = 0, omega = 0, omegaVel = 0;
  double time = 0;
  double gaitPhase = 0, gaitAmp = 0, gaitVel = 0;
  double crawl = 0;
  double blink = 0, flick = 0;
  std::array<double, 2> earTwitch{};
  int earSide = 0;
  IdleTimer blinkTimer, earTimer, flickTimer;
  double energy = 0.6;
  Vec3 headPos{};

  std::array<Foot, 4> feet{};
  std::array<Vec3, 4> footLocal{};
  double swingFront = 0, swingHind = 0;

  std::deque<PlanStep> plan;
  std::optional<PlanStep> step;
  double stepT = 0;
  StepType prevType = StepType::act;
  std::string routine = "sleep";
  std::optional<std::string> request;
  std::optional<LastJump> lastJump;
};

}  // namespace nook
