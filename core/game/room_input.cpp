#include "game/room_input.hpp"

#include "game/room_view.hpp"

namespace nook {

bool RoomInput::focusHeld() const { return view_.focus_.focused().has_value(); }
bool RoomInput::focusActive() const { return view_.focus_.active(); }
void RoomInput::leaveFocus() { view_.unfocus(); }
void RoomInput::startFocus(const std::string& key) { view_.focus(key); }
double RoomInput::yawTarget() const { return view_.camera_.yawTarget; }
double RoomInput::pitchTarget() const { return view_.camera_.pitchTarget; }
void RoomInput::look(double yaw, double pitch) { view_.camera_.look(yaw, pitch); }
void RoomInput::cancelWalk() { view_.movement_.cancelWalk(); }
void RoomInput::walkTo(Vec2 point, const std::optional<std::string>& seat) { view_.movement_.walkTo(point, false, seat); }
std::optional<std::string> RoomInput::seated() const { return view_.movement_.seated(); }
bool RoomInput::writingActive() const { return view_.writingActive(); }
void RoomInput::startWriting() { view_.startWriting(); }
void RoomInput::stopWriting() { view_.stopWriting(); }
double RoomInput::fov() const { return view_.camera_.fov(); }
void RoomInput::setZoom(double fov) { view_.setZoom(fov); }
double RoomInput::turnPerWidth() const {
  return view_.scene_->size().width / view_.focal() * view_.camera_.optics().turn;
}
std::optional<std::string> RoomInput::pick(double x, double y) { return view_.scene_->pick(x, y); }
std::optional<Vec2> RoomInput::floorPoint(double x, double y) { return view_.scene_->pointAt(x, y); }
std::optional<double> RoomInput::hitDistance(double x, double y) { return view_.scene_->hitDistance(x, y); }
std::optional<double> RoomInput::boxDistance(double x, double y, const Box& box) {
  return view_.scene_->boxDistance(x, y, box.min, box.max);
}
void RoomInput::signal(Json s) { view_.signal(std::move(s)); }
void RoomInput::clicked(const std::string& target) {
  if (view_.host_.click) view_.host_.click(target);
}

}  // namespace nook
