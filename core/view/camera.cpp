/*
 * Turns requested angles into smooth motion: look and turnToward move only the targets, and each
 * call of smooth lets one spring per angle carry yaw and pitch after them. place skips the
 * springs. The settled flag joins them: look clears it, while place and coming to rest set it.
 */
#include "view/camera.hpp"

#include <algorithm>
#include <cmath>

namespace nook {

Camera::Camera(double roomFov, double maxPitchDegrees)
    : roomFov_(roomFov), up_(radians(maxPitchDegrees)), down_(radians(std::min(maxPitchDegrees, kDownwardCap))) {}

void Camera::look(double y, double p) {
  yawTarget = y;
  pitchTarget = std::clamp(p, -down_, up_);
  settled = false;
}

double Camera::turnToward(double goal, double dt) {
  const double n = wrapAngle(goal - yawTarget);
  // Each step is capped, and the last one lands on the goal: with 0.1 s a turn covers at most 0.24
  // rad.
  const double turn = std::copysign(std::min(std::fabs(n), kTurnRate * dt), n);
  const double level = std::copysign(std::min(std::fabs(pitchTarget), kPitchRate * dt), pitchTarget);
  look(yawTarget + turn, pitchTarget - level);
  return wrapAngle(goal - yaw);
}

bool Camera::smooth(double dt) {
  const double s = optics_.smooth;
  if (s > 0) {
    const Spring y = springStep(yaw, yawTarget, yawVelocity, s, dt);
    const Spring p = springStep(pitch, pitchTarget, pitchVelocity, s, dt);
    yaw = y.value, yawVelocity = y.velocity;
    pitch = p.value, pitchVelocity = p.velocity;
  } else {
    yaw = yawTarget, pitch = pitchTarget;
    yawVelocity = pitchVelocity = 0;
  }
  // A camera already settled returns false here, so coming to rest is reported once per look.
  if (settled || std::fabs(yaw - yawTarget) >= 0.0001 || std::fabs(yawVelocity) >= 0.001 ||
      std::fabs(pitch - pitchTarget) >= 0.0001 || std::fabs(pitchVelocity) >= 0.001)
    return false;
  yaw = yawTarget, pitch = pitchTarget;
  yawVelocity = pitchVelocity = 0;
  settled = true;
  return true;
}

void Camera::place(const Pose& p) {
  eye = p.eye;
  height = p.height;
  yaw = yawTarget = p.yaw;
  pitch = pitchTarget = p.pitch;
  yawVelocity = pitchVelocity = 0;
  settled = true;
}

void Camera::setOptics(const Optics& optics) {
  optics_ = optics;
  zoom_.reset();
}

void Camera::setZoom(double f) { zoom_ = std::max(kLeastZoom, std::min(opticsFov(), f)); }

}  // namespace nook
