#include "game/pointer_input.hpp"

#include <algorithm>
#include <cmath>

namespace nook {
namespace {

Vec2 normalised(double x, double y, const CanvasRect& c) {
  return {(x - c.left) / c.width * 2 - 1, -((y - c.top) / c.height) * 2 + 1};
}

}  // namespace

PointerKind pointerKindOf(const std::string& type) {
  if (type == "touch") return PointerKind::touch;
  if (type == "pen") return PointerKind::pen;
  return PointerKind::mouse;
}

double PointerInput::spread() const {
  if (pressed_.size() < 2) return 0;
  return std::hypot(pressed_[0].x - pressed_[1].x, pressed_[0].y - pressed_[1].y);
}

bool PointerInput::press(int id, PointerKind kind, double x, double y, double) {
  if (commands_.focusHeld()) {
    commands_.leaveFocus();
    swallow_ = true;
    return false;
  }
  commands_.cancelWalk();
  swallow_ = commands_.writingActive();  // the press that stops writing is no tap
  commands_.stopWriting();
  std::erase_if(pressed_, [id](const Pressed& p) { return p.id == id; });
  pressed_.push_back({id, x, y});
  if (pressed_.size() == 2) {
    pending_.reset();
    drag_.reset();
    const double d = spread();
    pinch_ = Pinch{d == 0 ? 1 : d, commands_.fov()};
    return false;
  }
  if (pinch_) return false;
  drag_ = Drag{x, y, commands_.yawTarget(), commands_.pitchTarget(), false, kind == PointerKind::touch ? -kTouchGrab : 1};
  return true;
}

void PointerInput::move(int id, double x, double y, const CanvasRect& canvas) {
  for (auto& p : pressed_)
    if (p.id == id) p.x = x, p.y = y;
  if (pinch_) {
    const double d = spread();
    if (d != 0) commands_.setZoom(pinch_->fov * pinch_->spread / d);
    return;
  }
  if (!drag_) return;
  const double dx = x - drag_->x, dy = y - drag_->y;
  if (!drag_->moved && std::hypot(dx, dy) > kDragThreshold) {
    drag_->moved = true;
    pending_.reset();
  }
  if (!drag_->moved) return;
  // Both directions by the canvas width, so a page pixel turns the view alike either way.
  const double k = commands_.turnPerWidth();
  commands_.look(drag_->yaw - drag_->grab * dx / canvas.width * k, drag_->pitch - drag_->grab * dy / canvas.width * k);
}

void PointerInput::release(int id, double x, double y, const CanvasRect& canvas, double timeMs) {
  std::erase_if(pressed_, [id](const Pressed& p) { return p.id == id; });
  if (pinch_) {
    if (pressed_.empty()) pinch_.reset();
    drag_.reset();
    return;
  }
  const bool tap = drag_ && !drag_->moved && !swallow_;
  drag_.reset();
  swallow_ = false;
  if (!tap) {
    pending_.reset();  // the press that came after it was no second tap
    return;
  }
  const Vec2 n = normalised(x, y, canvas);
  if (pending_ && timeMs - pending_->time < kDoubleTapMs &&
      std::hypot(x - pending_->x, y - pending_->y) < kDoubleTapDistance) {
    pending_.reset();
    resolveDoubleTap(n[0], n[1]);
    return;
  }
  pending_ = PendingTap{timeMs, x, y, commands_.floorPoint(n[0], n[1])};
}

void PointerInput::cancel(int id) {
  std::erase_if(pressed_, [id](const Pressed& p) { return p.id == id; });
  if (pressed_.empty()) pinch_.reset();
  drag_.reset();
  swallow_ = false;
  pending_.reset();
}

void PointerInput::wheel(double deltaY) {
  if (commands_.focusActive()) {
    commands_.leaveFocus();
    return;
  }
  commands_.setZoom(commands_.fov() * std::exp(deltaY * kWheelRate));
}

void PointerInput::key() { commands_.leaveFocus(); }

void PointerInput::tick(double timeMs) {
  // A press after the tap holds its walk back: its release decides whether the two were a double
  // tap, a new tap or a drag, none of which walks to the first tap's point.
  if (!pending_ || !pressed_.empty() || timeMs - pending_->time < kDoubleTapMs) return;
  const auto floor = pending_->floor;
  pending_.reset();
  if (floor) commands_.walkTo(*floor, std::nullopt);
}

void PointerInput::resolveDoubleTap(double nx, double ny) {
  const auto picked = commands_.pick(nx, ny);
  std::optional<std::string> target;
  if (picked && focusFor(room_, *picked)) {
    target = picked;
  } else {
    const auto nearest = commands_.hitDistance(nx, ny);
    for (const auto& [key, view] : room_.focus) {
      if (!view.area) continue;
      const auto d = commands_.boxDistance(nx, ny, *view.area);
      if (d && (!nearest || *d <= *nearest)) {
        target = key;
        break;
      }
    }
    if (!target) target = picked;
  }
  if (!target) return;
  commands_.signal(Json{{"kind", "click"}, {"target", *target}});

  if (const auto* view = focusFor(room_, *target)) {
    commands_.startFocus(view->first);
    commands_.clicked(*target);
    return;
  }
  const auto seated = commands_.seated();
  if (const Seat* at = seated ? room_.seats.find(*seated) : nullptr)
    if (at->write && at->write->target == *target && !commands_.writingActive()) {
      commands_.startWriting();
      return;
    }
  if (const auto* seat = seatFor(room_, *target); seat && seated != seat->first)
    commands_.walkTo(seat->second.approach, seat->first);
  commands_.clicked(*target);
}

}  // namespace nook
