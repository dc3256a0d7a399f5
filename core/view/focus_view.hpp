#pragma once
// Look-closer views: the pose that frames a focus view's object or area, and the controller
// that blends the camera there and back in 0.7 s.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "room/room_description.hpp"
#include "view/projection.hpp"

namespace nook {

inline constexpr double kFocusSeconds = 0.7;

// How the points lie on screen from a pose, under the lens the view is drawn with.
using MeasureFrame = std::function<FrameMeasure(const std::vector<Vec3>& points, const Pose& pose)>;

// The 8 corners of the view's area, else the part bounds of its object and of those in `also`.
std::vector<Vec3> focusPoints(const RoomDescription& room, const std::string& id);
// The fitted and recentred pose of the focus view `id`; none without such a view or points.
std::optional<Pose> focusPose(const RoomDescription& room, const std::string& id, const MeasureFrame& measure);
// Smoothstepped: eye, height and pitch straight, yaw the short way round.
Pose blendPoses(const Pose& from, const Pose& to, double progress);

class FocusController {
 public:
  FocusController(const RoomDescription& room, MeasureFrame measure) : room_(room), measure_(std::move(measure)) {}

  // The pose to draw: the camera's own without a view, else the blend.
  Pose pose(const Pose& own) const;
  void start(const std::string& id, const Pose& own);
  void leave(const Pose& own);
  // Advances the blend; at its end, the `focus` target reached (none after leaving).
  struct Reached {
    std::optional<std::string> target;
  };
  std::optional<Reached> step(double dt);
  // The framing follows a new image size.
  void refit();
  std::optional<std::string> focused() const;
  bool active() const { return state_.has_value(); }

 private:
  struct State {
    std::string target;
    Pose from, to;
    double progress = 0;
    bool leaving = false;
  };
  const RoomDescription& room_;
  MeasureFrame measure_;
  // While leaving, `to` is unused: the blend runs toward the camera's own pose of each moment.
  std::optional<State> state_;
};

}  // namespace nook
