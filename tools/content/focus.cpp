/*
 * Fits look-closer poses and projects room points to the screen, both through the same lens, so a
 * pose fitted here can be checked at the same image size.
 */
#include "focus.hpp"

#include "view/focus_view.hpp"

namespace nook::content {
namespace {

Lens lensFor(const RoomDescription& room, ImageSize size) { return {{160, 144}, size, room.camera.center, room.camera.fov, false}; }

}  // namespace

Vec3 screenPoint(const RoomDescription& room, const Pose& pose, const Vec3& point, ImageSize size) {
  // Read right to left: renderer coordinates, then the camera's frame, then the projection.
  return projectPoint(projectionOf(lensFor(room, size)) * inverse(cameraTransform(pose)), toRenderer(point));
}

std::optional<Pose> focusPose(const RoomDescription& room, const std::string& id, ImageSize size) {
  const Mat4 projection = projectionOf(lensFor(room, size));
  return nook::focusPose(room, id, [&](const std::vector<Vec3>& points, const Pose& pose) {
    return measureFrame(projection, points, pose);
  });
}

}  // namespace nook::content
