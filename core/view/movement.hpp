#pragma once
// The viewer walking across the floor and sitting on the room's seats: walks turn toward their
// goal, walk with an eased speed, slide along walls and furniture and give up when stuck; seat
// moves carry the eye to a seat and back to its approach point. Both move the camera.
#include <functional>
#include <optional>
#include <string>

#include "content/json.hpp"
#include "room/room_description.hpp"
#include "view/camera.hpp"
#include "view/walk_area.hpp"

namespace nook {

class Movement {
 public:
  using Signal = std::function<void(Json)>;
  // `standing` runs whenever the viewer starts to stand up (the writing props go at once).
  Movement(const RoomDescription& room, Camera& camera, Signal signal, std::function<void()> standing);

  bool canWalk() const { return area_.has_value(); }
  const std::optional<WalkArea>& area() const { return area_; }

  // A walk to `to`, facing forward at the end or sitting on `seat` after arriving. While seated
  // it stands up first; during a seat move it is dropped.
  void walkTo(Vec2 to, bool face, const std::optional<std::string>& seat = std::nullopt);
  void cancelWalk() { mode_ = Mode::none; }
  void sit(const std::string& seat);
  // Stands up, then runs `then` (at once when not seated; dropped during a seat move).
  void stand(std::function<void()> then);
  void step(double dt);
  // Walking motion stops at once (the eye was put somewhere).
  void stop();
  // Seat and seat move end at once, standing.
  void reset();
  // Seated on `seat` at once, looking as the seat looks (tools and tests).
  void seatNow(const std::string& seat);

  bool walking() const { return mode_ != Mode::none; }
  bool seatMoving() const { return seatMove_.has_value(); }
  const std::optional<std::string>& seated() const { return seated_; }
  const Seat* seatedSeat() const;
  Vec2 velocity() const { return velocity_; }

 private:
  enum class Mode { none, turn, walk, face };
  struct Goal {
    Vec2 to{};
    bool face = false;
    std::optional<std::string> seat;
  };
  struct SeatMove {
    Vec2 fromEye{}, toEye{};
    double fromHeight = 0, toHeight = 0;
    std::optional<double> yaw;  // radians
    double pitchFrom = 0, pitchTo = 0;
    double t = 0, duration = 1;
    std::optional<std::string> seat;
    std::function<void()> then;
  };

  void walkStep(double dt);
  void seatStep(double dt);

  const RoomDescription& room_;
  Camera& camera_;
  Signal signal_;
  std::function<void()> standing_;
  std::optional<WalkArea> area_;

  Mode mode_ = Mode::none;
  Goal goal_;
  Vec2 velocity_{}, springs_{};
  double stuck_ = 0;
  std::array<const std::string*, 2> touched_{};
  int touchedCount_ = 0;

  std::optional<std::string> seated_;
  std::optional<SeatMove> seatMove_;
};

}  // namespace nook
