#pragma once
// The walk, face and spin controllers, run once per tick. Each leg steers toward its end from
// wherever the cat actually is; turns ask the body for a turning speed and stand still.
#include <optional>

#include "cat/cat_description.hpp"

namespace nook {

// The cat's body as the controllers see it: where it is, how fast it goes, and the one way to
// change that.
class CatMover {
 public:
  virtual ~CatMover() = default;
  virtual const Vec3& pos() const = 0;
  virtual double heading() const = 0;
  virtual double speed() const = 0;
  virtual double omega() const = 0;
  virtual double crawl() const = 0;
  virtual void move(double turnTarget, double speedTarget, double dt) = 0;
};

// What a controller asks of the body this tick: its pose, a few overrides, where it looks.
struct SteerResult {
  CatPose pose = CatPose::STAND;
  Overrides set;
  std::optional<Vec3> look;
  bool done = false;
};

// Where the running step stands in the plan.
struct SteerContext {
  double stepT = 0;
  bool afterMotion = false;  // the previous finished step walked, faced or spun: no standing up
  bool chained = false;      // the next planned step is also a walk
  double dt = 0;
};

// The turning speed asked of the body for a heading error.
double turnCommand(const CatDescription& d, double error);

struct WalkLeg {
  Vec2 to{};
  bool arrived = false;
};
SteerResult walkStep(const CatDescription& d, WalkLeg& leg, CatMover& body, const SteerContext& c);

SteerResult faceStep(const CatDescription& d, double heading, CatPose pose, CatMover& body, double dt);

struct Spin {
  int turns = 1;  // +1 a full turn to the left, −1 to the right
  double turned = 0;
};
SteerResult spinStep(const CatDescription& d, Spin& spin, CatMover& body, double dt);

}  // namespace nook
