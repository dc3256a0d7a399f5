/*
 * Walks the camera to a point and moves it in and out of seats, one step at a time. A walk passes
 * through turning, walking and facing, slides within the walk area and may end by sitting down. In
 * step a seat move takes precedence over walking, and a seated viewer does not walk. Progress is
 * reported through signals; without a walk area, walks and seat moves never start.
 */
#include "view/movement.hpp"

#include <algorithm>
#include <cmath>

#include "base/error.hpp"

namespace nook {
namespace {

constexpr double kStartWalk = 0.6;  // rad: a turn becomes a walk when facing the goal this well
constexpr double kPace = 0.8;
constexpr double kSlowRadius = 12;
constexpr double kEase = 0.35;  // s
constexpr double kArrive = 0.4;
constexpr double kDone = 0.02;  // rad
constexpr double kMinProgress = 2;  // units/s
constexpr double kGiveUp = 0.6;  // s
constexpr double kSitSeconds = 1.6;
constexpr double kStandSeconds = 1.1;

// The plain length, not its square.
double length2(Vec2 v) { return std::sqrt(v[0] * v[0] + v[1] * v[1]); }

}  // namespace

Movement::Movement(const RoomDescription& room, Camera& camera, Signal signal, std::function<void()> standing)
    : room_(room), camera_(camera), signal_(std::move(signal)), standing_(std::move(standing)), area_(WalkArea::of(room)) {}

const Seat* Movement::seatedSeat() const { return seated_ ? room_.seats.find(*seated_) : nullptr; }

// A seated viewer stands up first, and the walk is asked for again once that move ends. During a
// seat move the request is dropped.
void Movement::walkTo(Vec2 to, bool face, const std::optional<std::string>& seat) {
  if (!area_ || seatMove_) return;
  if (seated_) {
    stand([this, to, face, seat] { walkTo(to, face, seat); });
    return;
  }
  goal_ = Goal{to, face, seat};
  mode_ = length2({to[0] - camera_.eye[0], to[1] - camera_.eye[1]}) < kArrive ? Mode::face : Mode::turn;
  stuck_ = 0;
}

void Movement::sit(const std::string& id) {
  const Seat* seat = room_.seats.find(id);
  if (!area_ || !seat) return;
  seatMove_ = SeatMove{camera_.eye, seat->seat, camera_.height, seat->height, radians(seat->yaw),
                       camera_.pitchTarget, radians(seat->pitch), 0, kSitSeconds, id, nullptr};
}

void Movement::stand(std::function<void()> then) {
  if (!area_) return;
  if (standing_) standing_();
  if (seatMove_) return;
  // The seat is looked up before seated_ is cleared, since the lookup goes by that id.
  const Seat* seat = seatedSeat();
  if (!seat) {
    if (then) then();
    return;
  }
  seated_.reset();
  seatMove_ = SeatMove{camera_.eye,          seat->approach, camera_.height, 0, std::nullopt, camera_.pitchTarget, 0, 0,
                       kStandSeconds,        std::nullopt,   std::move(then)};
}

void Movement::stop() {
  mode_ = Mode::none;
  velocity_ = springs_ = {};
}

void Movement::reset() {
  stop();
  // Leaving a seat at once is still standing up: whatever was being done there goes too.
  if ((seatMove_ || seated_) && standing_) standing_();
  seatMove_.reset();
  seated_.reset();
}

void Movement::seatNow(const std::string& id) {
  const Seat* seat = room_.seats.find(id);
  if (!area_ || !seat) throw Error("the room has no seat " + id);
  reset();
  camera_.place({seat->seat, seat->height, radians(seat->yaw), radians(seat->pitch)});
  seated_ = id;
}

void Movement::step(double dt) {
  if (!area_) return;
  if (seatMove_) return seatStep(dt);
  if (seated_) return;
  if (mode_ != Mode::none) walkStep(dt);
  else velocity_ = springs_ = {};
}

void Movement::walkStep(double dt) {
  const Vec2 delta{goal_.to[0] - camera_.eye[0], goal_.to[1] - camera_.eye[1]};
  const double d = length2(delta);
  if (mode_ == Mode::walk && d < kArrive) mode_ = Mode::face;
  if (mode_ == Mode::face) {
    velocity_ = springs_ = {};
    if (!goal_.face) {
      mode_ = Mode::none;
      signal_(Json{{"kind", "arrived"}});
      if (goal_.seat) sit(*goal_.seat);
      return;
    }
    const double remaining = camera_.turnToward(0, dt);
    if (std::fabs(remaining) < kDone && std::fabs(camera_.pitch) < kDone) {
      mode_ = Mode::none;
      signal_(Json{{"kind", "home"}});
    }
    return;
  }
  // Heading 0 points along the second coordinate: a goal at (0, 5) from the eye gives 0, and one
  // at (-5, 0) gives +90°.
  const double remaining = camera_.turnToward(std::atan2(-delta[0], delta[1]), dt);
  if (mode_ == Mode::turn && std::fabs(remaining) < kStartWalk) mode_ = Mode::walk;
  if (mode_ != Mode::walk) return;

  // Full pace when facing the goal from afar; slower near it and while still turning.
  const double s = area_->walk().speed * kPace * std::max(0.0, std::cos(remaining)) * std::min(1.0, d / kSlowRadius);
  // The springs ease the velocity, not the position. Facing the goal from 6 units away, the target
  // pace is half of kPace times the walk speed.
  for (int i = 0; i < 2; ++i) {
    const Spring v = springStep(velocity_[i], delta[i] / d * s, springs_[i], kEase, dt);
    velocity_[i] = v.value, springs_[i] = v.velocity;
  }
  const Vec2 before = camera_.eye;
  const SlideResult moved = area_->slide(before, {velocity_[0] * dt, velocity_[1] * dt});
  camera_.eye = moved.to;
  for (int i = 0; i < moved.blockedCount; ++i) {
    const std::string* by = moved.blocked[i];
    // Blockers are compared by address with those of the previous step, so leaning on the same one
    // signals once until contact is lost.
    if (std::find(touched_.begin(), touched_.begin() + touchedCount_, by) == touched_.begin() + touchedCount_)
      signal_(Json{{"kind", "blocked"}, {"by", *by}});
  }
  touched_ = moved.blocked;
  touchedCount_ = moved.blockedCount;

  // Time counts while the target pace is above 1 but the eye covers less than 2 units/s. Past 0.6
  // s the walk goes on to facing from where it stands, as if it had arrived.
  if (length2({moved.to[0] - before[0], moved.to[1] - before[1]}) < kMinProgress * dt && s > 1) stuck_ += dt;
  else stuck_ = 0;
  if (stuck_ > kGiveUp) mode_ = Mode::face;
}

void Movement::seatStep(double dt) {
  SeatMove& m = *seatMove_;
  // Capping the time makes the last step end at e = 1, on the target.
  m.t = std::min(m.duration, m.t + dt);
  const double e = smoothstep(m.t / m.duration);
  camera_.eye = {m.fromEye[0] + (m.toEye[0] - m.fromEye[0]) * e, m.fromEye[1] + (m.toEye[1] - m.fromEye[1]) * e};
  camera_.height = m.fromHeight + (m.toHeight - m.fromHeight) * e;
  // A move out of a seat has no yaw, so the heading stays as the viewer left it.
  if (m.yaw) camera_.turnToward(*m.yaw, dt);
  // The seat's own pitch easing wins over the turn's levelling.
  camera_.look(camera_.yawTarget, m.pitchFrom + (m.pitchTo - m.pitchFrom) * e);
  if (m.t < m.duration) return;
  // m refers into seatMove_, so the move is taken out before the reset. The reset comes before
  // `then`, which may call walkTo, and that ignores requests while a seat move is set.
  SeatMove done = std::move(m);
  seatMove_.reset();
  seated_ = done.seat;
  if (seated_) signal_(Json{{"kind", "seated"}, {"seat", *seated_}});
  else signal_(Json{{"kind", "stood"}});
  if (done.then) done.then();
}

}  // namespace nook
