#pragma once
// The viewer's own shadow on the floor: ahead of the viewer, or cast away from the nearest lit
// lamp and stretched with its distance; it pulses and sways with the steps while walking.
#include <optional>

#include "render/scene.hpp"
#include "room/room_description.hpp"

namespace nook {

// Whether the scene needs the shadow again (it uploads its uniforms on every change).
bool sameShadow(const std::optional<PlayerShadow>& a, const std::optional<PlayerShadow>& b);

class ViewerShadow {
 public:
  // Without `standing` (seated, or during a seat move) there is no shadow.
  std::optional<PlayerShadow> step(const RoomDescription& room, const Environment& env, Vec2 eye, Vec2 velocity,
                                   double yaw, bool standing);

 private:
  double walked_ = 0;
  std::optional<Vec2> lastEye_;
};

}  // namespace nook
