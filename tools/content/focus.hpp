#pragma once
// Where a look-closer view puts the camera, fitted as the room view fits it: for checking the
// room's focus views and for drawing them with `nook-cli render`.
#include <optional>
#include <string>

#include "room/room_description.hpp"
#include "view/projection.hpp"

namespace nook::content {

// The pose of the focus view `id` at the base image size, or none without such a view or points.
std::optional<Pose> focusPose(const RoomDescription& room, const std::string& id, ImageSize size = {160, 144});

// Normalised device coordinates of a room point seen from a pose (x, y in −1 … 1 on screen).
Vec3 screenPoint(const RoomDescription& room, const Pose& pose, const Vec3& point, ImageSize size = {160, 144});

}  // namespace nook::content
