/*
 * Moves the sheet and the pen by a single clock. Starting fixes the pile, the spot and the pen's
 * resting place; each update then computes both props afresh from the elapsed time, so no position
 * builds up between frames. Stopping freezes the time that the writing reads while the clock runs
 * on and drives the drift away, after which the state is cleared and that update reports done.
 */
#include "view/writing.hpp"

#include <algorithm>
#include <cmath>

#include "base/math.hpp"
#include "content/json.hpp"

namespace nook {
namespace {

constexpr double kPause = 0.2, kCarry = 1.4, kArc = 1.2, kLook = 3, kLine = 4, kLineLength = 3.2;
constexpr double kLineGap = 0.5, kFirstLine = -0.2, kLeave = 0.7, kPenYaw = 0.07, kSheetYaw = -0.06;
constexpr double kLift = 0.12, kAbove = 0.2, kSpotLift = 0.1, kTapRate = 14, kWobbleRate = 9, kWobble = 0.08;
const Vec3 kRest{7, 20, 3}, kAway{4, 8, -10};

RoomObject propFrom(const char* json) { return schema::validate(roomObjectSchema(), parseJson(json)); }

}  // namespace

const RoomObject& writingPen() {
  // Its lower end, the pen tip, is at its own origin.
  static const RoomObject pen = propFrom(R"({"id": "writing-pen", "parts": [{"shape": "rounded",
    "center": [1.32, -1.57, 0], "size": [4.1, 0.18, 0.18], "radius": 0.09, "roll": -0.87,
    "face": {"layers": [{"color": "gap"}]}, "shadow": "none"}]})");
  return pen;
}

const RoomObject& writingSheet() {
  static const RoomObject sheet = propFrom(R"({"id": "writing-sheet", "parts": [{"shape": "quad",
    "origin": [-2.2, 0, -3.1], "u": [4.4, 0, 0], "v": [0, 0, 6.2],
    "face": {"layers": [{"color": "sheet"}]}, "shadow": "none"}]})");
  return sheet;
}

bool Writing::start(const RoomDescription& room, const SeatWrite& write, Vec2 eye) {
  const RoomObject* target = nullptr;
  for (const auto& object : room.objects)
    if (object.id == write.target) {
      target = &object;
      break;
    }
  if (!target) return false;
  // The pile lies where the target's sheets are: the middle of their corners, at their top.
  Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  std::optional<double> yaw;
  for (const auto& part : target->parts) {
    const auto* q = std::get_if<QuadShape>(&part.shape);
    if (!q) continue;
    // The first quad alone gives the pile its yaw, from the direction of its u edge on the floor
    // plane.
    if (!yaw) yaw = std::atan2(q->u[2], q->u[0]);
    for (const Vec3& p : {q->origin, q->origin + q->u, q->origin + q->v})
      for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  }
  // Since y points down, lo[1] is the top of the sheets. A target without quads leaves lo above
  // hi, and the pile falls back to the origin.
  const Vec3 pile = lo[0] <= hi[0] ? Vec3{(lo[0] + hi[0]) / 2, lo[1], (lo[2] + hi[2]) / 2} : Vec3{};
  state_ = State{0, std::nullopt, {pile[0], pile[1] - kAbove, pile[2]}, yaw.value_or(0),
                 {write.at[0], pile[1] + kSpotLift, write.at[1]}, {eye[0] + kRest[0], kRest[1], eye[1] + kRest[2]}};
  pen_.shown = false;
  sheet_.shown = true;
  return true;
}

void Writing::stop() {
  // A second press keeps the first leaving time, so the drift does not start over.
  if (state_ && !state_->leaving) state_->leaving = state_->t;
}

Writing::Update Writing::update(double dt) {
  if (!state_) return {};
  State& s = *state_;
  s.t += dt;
  const double tau = s.leaving.value_or(s.t);

  const double carry = smoothstep((tau - kPause) / kCarry);
  Vec3 sheet = s.pile + (s.spot - s.pile) * carry;
  // Subtracting lifts the sheet, and the sine is zero at both ends of the carry, so it leaves the
  // pile and lands without a jump.
  sheet[1] -= kArc * std::sin(kPi * carry);
  const double sheetYaw = s.pileYaw + (kSheetYaw - s.pileYaw) * carry;

  const double w = std::max(0.0, tau - (kPause + kCarry + kLook));
  const double line = std::floor(w / kLine), u = std::fmod(w, kLine) / kLine;
  const double dx = -kLineLength / 2, dz = kFirstLine - std::fmod(line, 2) * kLineGap;
  const double c = std::cos(kSheetYaw), sn = std::sin(kSheetYaw);
  const Vec3 start{s.spot[0] + dx * c - dz * sn, s.spot[1] - 0.05, s.spot[2] + dx * sn + dz * c};
  const Vec3 tip{start[0] + u * kLineLength * c, start[1] - kLift * std::max(0.0, std::sin(kTapRate * w)),
                 start[2] + u * kLineLength * sn + kWobble * std::sin(kWobbleRate * w)};
  const double look = smoothstep((tau - (kPause + kCarry)) / kLook);

  const double away = s.leaving ? smoothstep((s.t - *s.leaving) / kLeave) : 0;
  // If the writing is stopped before 4.6 s, tau stays below the threshold and the pen is not shown
  // during the drift.
  pen_ = {tip + (s.rest - tip) * away, kPenYaw, tau >= kPause + kCarry + kLook};
  sheet_ = {sheet + kAway * away, sheetYaw, true};
  if (away >= 1) {
    state_.reset();
    pen_.shown = sheet_.shown = false;
    return {false, look, true};
  }
  return {true, look, false};
}

}  // namespace nook
