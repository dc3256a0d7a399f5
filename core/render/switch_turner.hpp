#pragma once
// Turning switches (a door): each swings its objects toward its target angle at a constant speed;
// when a swing ends the shadows are drawn again once and the switch reports that it turned.
#include <functional>
#include <string>
#include <vector>

#include "base/math.hpp"
#include "room/room_description.hpp"

namespace nook {

struct Turned {
  std::string id;
  bool open = false;
  bool operator==(const Turned&) const = default;
};

class SwitchTurner {
 public:
  using TurnObjects = std::function<void(const std::vector<std::string>& ids, const Vec3& pivot, const Vec3& axis,
                                         double angleRadians)>;
  // Every turning switch starts where the environment (else its own `on`) puts it, at once.
  SwitchTurner(const RoomDescription& room, const Environment& initial, TurnObjects turn,
               std::function<void()> redrawShadows);
  void set(const std::string& id, bool on);
  // Moves every swinging switch; the switches that reached their target in this step.
  std::vector<Turned> step(double dt);
  double angle(const std::string& id) const;  // degrees; 0 for a switch that does not turn

 private:
  struct Swing {
    std::string id;
    const RoomSwitch* description;
    double angle = 0, target = 0;
  };
  void apply(const Swing& s) const;
  std::vector<Swing> swings_;
  TurnObjects turn_;
  std::function<void()> redraw_;
};

}  // namespace nook
