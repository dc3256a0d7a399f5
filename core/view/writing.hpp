#pragma once
// Writing a letter at a writing seat: a sheet is carried from the paper pile to the writing
// spot, the view looks down, the pen writes lines that alternate between two rows, and on a
// press both drift away. Pure animation: the room view places the two props it describes.
#include <optional>

#include "room/room_description.hpp"

namespace nook {

// Where a prop is drawn: a position (room frame) and a yaw about the vertical.
struct PropPlace {
  Vec3 at{};
  double yaw = 0;
  bool shown = false;
};

// The room-object records of the pen and the sheet, as the props are built from them.
const RoomObject& writingPen();
const RoomObject& writingSheet();

class Writing {
 public:
  // Starts a sheet for the seat's `write` at the eye; false when its target object is missing.
  bool start(const RoomDescription& room, const SeatWrite& write, Vec2 eye);
  // The hand freezes and both props drift away over 0.7 s.
  void stop();
  // Gone at once (standing up).
  void hide() { state_.reset(); }

  struct Update {
    bool active = false;
    double look = 0;  // 0 … 1: how far the view has turned down to the sheet
    bool done = false;  // the props left in this update
  };
  Update update(double dt);

  bool active() const { return state_.has_value(); }
  const PropPlace& pen() const { return pen_; }
  const PropPlace& sheet() const { return sheet_; }

 private:
  struct State {
    double t = 0;
    std::optional<double> leaving;
    Vec3 pile{};
    double pileYaw = 0;
    Vec3 spot{}, rest{};
  };
  std::optional<State> state_;
  PropPlace pen_, sheet_;
};

}  // namespace nook
