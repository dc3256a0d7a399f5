#pragma once
// The viewer's camera: where it stands and looks, the targets its smoothing springs follow, the
// optics chosen in the settings and the zoom that input lays over them. The room view owns one;
// walking, seats and input move it through these operations.
#include <optional>

#include "view/projection.hpp"

namespace nook {

inline constexpr double kTurnRate = 2.4;    // rad/s toward a walk's or seat's heading
inline constexpr double kPitchRate = 1.2;   // rad/s back toward level while turning
inline constexpr double kLeastZoom = 30;    // degrees
inline constexpr double kDownwardCap = 30;  // degrees: the view never looks further down

struct Optics {
  std::optional<double> fov;  // none: the room's camera.fov
  double turn = 1;            // a factor on how far a drag turns the view
  double smooth = 0.1;        // seconds the springs take; 0 jumps
  bool centred = false;
};

class Camera {
 public:
  // The limits are fixed here: upward to `maxPitch` degrees, downward to at most 30°.
  Camera(double roomFov, double maxPitchDegrees);

  Pose pose() const { return {eye, height, yaw, pitch}; }

  // Sets the targets, the pitch clamped to the limits; the springs start to follow.
  void look(double yawTarget, double pitchTarget);
  // Moves the targets toward the heading `goal` and level at the turning rates; returns the
  // angle still to turn from the current yaw.
  double turnToward(double goal, double dt);
  // One step of the springs; true when they came to rest in this step.
  bool smooth(double dt);
  // Puts the camera at a pose at once, targets included and the springs at rest.
  void place(const Pose& pose);

  const Optics& optics() const { return optics_; }
  // Replaces the optics and drops the zoom.
  void setOptics(const Optics& optics);
  // The zoom stays within [30°, the optics' field of view]: zooming never widens the setting.
  void setZoom(double fovDegrees);
  void dropZoom() { zoom_.reset(); }
  const std::optional<double>& zoom() const { return zoom_; }
  double opticsFov() const { return optics_.fov.value_or(roomFov_); }
  double fov() const { return zoom_.value_or(opticsFov()); }

  Vec2 eye{0, 10};
  double height = 0;
  double yaw = 0, pitch = 0;
  double yawTarget = 0, pitchTarget = 0;
  double yawVelocity = 0, pitchVelocity = 0;
  bool settled = true;

 private:
  double roomFov_;
  double up_, down_;  // radians
  Optics optics_;
  std::optional<double> zoom_;
};

}  // namespace nook
