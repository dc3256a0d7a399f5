#pragma once
// The room view's answers to input: the commands that pointer input decides on, carried out by
// the room view's camera, look-closer views, walking, writing and scene.
#include "game/pointer_input.hpp"

namespace nook {

class RoomView;

class RoomInput final : public InputCommands {
 public:
  explicit RoomInput(RoomView& view) : view_(view) {}

  bool focusHeld() const override;
  bool focusActive() const override;
  void leaveFocus() override;
  void startFocus(const std::string& key) override;
  double yawTarget() const override;
  double pitchTarget() const override;
  void look(double yaw, double pitch) override;
  void cancelWalk() override;
  void walkTo(Vec2 point, const std::optional<std::string>& seat) override;
  std::optional<std::string> seated() const override;
  bool writingActive() const override;
  void startWriting() override;
  void stopWriting() override;
  double fov() const override;
  void setZoom(double fov) override;
  double turnPerWidth() const override;
  std::optional<std::string> pick(double x, double y) override;
  std::optional<Vec2> floorPoint(double x, double y) override;
  std::optional<double> hitDistance(double x, double y) override;
  std::optional<double> boxDistance(double x, double y, const Box& box) override;
  void signal(Json s) override;
  void clicked(const std::string& target) override;

 private:
  RoomView& view_;
};

}  // namespace nook
