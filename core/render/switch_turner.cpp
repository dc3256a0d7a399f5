#include "render/switch_turner.hpp"

#include <cmath>

namespace nook {

SwitchTurner::SwitchTurner(const RoomDescription& room, const Environment& initial, TurnObjects turn,
                           std::function<void()> redrawShadows)
    : turn_(std::move(turn)), redraw_(std::move(redrawShadows)) {
  for (const auto& [id, description] : room.switches) {
    if (!description.turn) continue;
    const bool* given = initial.switches ? initial.switches->find(id) : nullptr;
    const bool on = given ? *given : description.on;
    const double angle = on ? description.turn->angle : 0;
    swings_.push_back({id, &description, angle, angle});
  }
  for (const auto& s : swings_) apply(s);
}

void SwitchTurner::apply(const Swing& s) const {
  const auto& t = *s.description->turn;
  turn_(s.description->objects, t.pivot, t.axis, radians(s.angle));
}

void SwitchTurner::set(const std::string& id, bool on) {
  for (auto& s : swings_)
    if (s.id == id) s.target = on ? s.description->turn->angle : 0;
}

std::vector<Turned> SwitchTurner::step(double dt) {
  std::vector<Turned> reached;
  for (auto& s : swings_) {
    if (s.angle == s.target) continue;
    const auto& t = *s.description->turn;
    const double most = std::fabs(t.angle) / t.seconds * dt;
    const double gap = s.target - s.angle;
    // Steps that add up to the swing land on it despite rounding; a full step can also round
    // onto the target, which ends the swing too.
    s.angle = std::fabs(gap) <= most * (1 + 1e-9) ? s.target : s.angle + (gap > 0 ? most : -most);
    if (s.angle == s.target) reached.push_back({s.id, s.target != 0});
    apply(s);
  }
  if (!reached.empty()) redraw_();
  return reached;
}

double SwitchTurner::angle(const std::string& id) const {
  for (const auto& s : swings_)
    if (s.id == id) return s.angle;
  return 0;
}

}  // namespace nook
