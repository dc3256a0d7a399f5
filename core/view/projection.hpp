#pragma once
// The lens and the camera pose: the off-axis projection that keeps the room's composition at any
// image shape, and the camera's placement from an eye on the floor plane, a height, yaw and pitch.
#include <vector>

#include "base/math.hpp"

namespace nook {

inline constexpr double kNear = 1;
inline constexpr double kFar = 9000;

struct ImageSize {
  int width = 0;
  int height = 0;
  bool operator==(const ImageSize&) const = default;
};

struct Lens {
  ImageSize base;      // the game's resolution
  ImageSize internal;  // the drawn image
  Vec2 center{};       // the room's principal point in base pixels
  double fov = 0;      // degrees over the base width
  bool centred = false;
};

// Internal pixels per unit of tangent for a field of view over the base width.
double focalLength(double baseWidth, double fovDegrees);
// The principal point in internal pixels from the top-left: extra width is shared equally, of
// extra height 35% goes above it.
Vec2 principalPoint(const Lens& lens);
Mat4 projectionOf(const Lens& lens);

struct Pose {
  Vec2 eye{};  // [x, z] on the floor plane, room frame
  double height = 0;
  double yaw = 0, pitch = 0;  // radians; positive yaw turns left, positive pitch looks up
};

// The camera's world transform in the renderer frame: yaw about the vertical, then pitch about
// its own horizontal axis.
Mat4 cameraTransform(const Pose& pose);
// The camera position in room coordinates.
inline Vec3 cameraRoomPosition(const Pose& pose) { return {pose.eye[0], pose.height, pose.eye[1]}; }
// The view direction in the room frame.
Vec3 viewDirection(double yaw, double pitch);

// How room points lie on screen from a pose: half their extents in normalised device
// coordinates (`span` the larger direction, `cover` the smaller; 1 is edge to edge) and the
// centre of their box.
struct FrameMeasure {
  double span = 0, cover = 0;
  Vec2 centre{};
};
FrameMeasure measureFrame(const Mat4& projection, const std::vector<Vec3>& points, const Pose& pose);

}  // namespace nook
