#pragma once
// Input recognition: pointer, wheel and key events of the room view's canvas turned into the
// room's commands. It tells a tap from a drag (4 px), a single tap from a double one (320 ms,
// 24 px), grabs the view with the mouse, pen or a finger, pinches and wheels the zoom, and
// resolves what a double tap means. The page only forwards the events; the pending tap's walk
// fires from the frame loop's clock, which the events' time stamps share.
#include <optional>
#include <string>
#include <vector>

#include "content/json.hpp"
#include "room/room_description.hpp"

namespace nook {

inline constexpr double kDragThreshold = 4;   // page pixels
inline constexpr double kDoubleTapMs = 320;
inline constexpr double kDoubleTapDistance = 24;  // page pixels
inline constexpr double kTouchGrab = 1.4;
inline constexpr double kWheelRate = 0.0015;

enum class PointerKind { mouse, pen, touch };
PointerKind pointerKindOf(const std::string& type);  // anything unknown counts as a mouse

// The canvas's rectangle on the page, in page pixels.
struct CanvasRect {
  double left = 0, top = 0, width = 1, height = 1;
};

// What input asks of the room view, its camera, walking, writing and scene.
class InputCommands {
 public:
  virtual ~InputCommands() = default;
  virtual bool focusHeld() const = 0;    // entered or entering, not being left
  virtual bool focusActive() const = 0;  // also while being left
  virtual void leaveFocus() = 0;
  virtual void startFocus(const std::string& key) = 0;
  virtual double yawTarget() const = 0;  // radians
  virtual double pitchTarget() const = 0;
  virtual void look(double yaw, double pitch) = 0;  // the camera clamps the pitch
  virtual void cancelWalk() = 0;
  // A walk without facing forward, sitting on `seat` after arriving when given.
  virtual void walkTo(Vec2 point, const std::optional<std::string>& seat) = 0;
  virtual std::optional<std::string> seated() const = 0;
  virtual bool writingActive() const = 0;
  virtual void startWriting() = 0;
  virtual void stopWriting() = 0;
  virtual double fov() const = 0;  // degrees: the zoom, else the optics'
  virtual void setZoom(double fov) = 0;
  // Radians the view turns per canvas width: internal width / base focal length × turn factor.
  virtual double turnPerWidth() const = 0;
  // The scene's answers at a normalised screen point.
  virtual std::optional<std::string> pick(double x, double y) = 0;
  virtual std::optional<Vec2> floorPoint(double x, double y) = 0;
  virtual std::optional<double> hitDistance(double x, double y) = 0;
  virtual std::optional<double> boxDistance(double x, double y, const Box& box) = 0;
  virtual void signal(Json s) = 0;
  // The click callback of the game view.
  virtual void clicked(const std::string& target) = 0;
};

class PointerInput {
 public:
  PointerInput(const RoomDescription& room, InputCommands& commands) : room_(room), commands_(commands) {}

  // Returns whether the canvas should capture the pointer (a drag started).
  bool press(int id, PointerKind kind, double x, double y, double timeMs);
  void move(int id, double x, double y, const CanvasRect& canvas);
  void release(int id, double x, double y, const CanvasRect& canvas, double timeMs);
  void cancel(int id);
  void wheel(double deltaY);
  void key();
  // Fires the pending tap's walk once its time has passed.
  void tick(double timeMs);
  void dropPendingTap() { pending_.reset(); }

  bool dragging() const { return drag_ && drag_->moved; }
  bool pinching() const { return pinch_.has_value(); }
  bool tapPending() const { return pending_.has_value(); }

 private:
  struct Pressed {
    int id;
    double x, y;
  };
  struct Drag {
    double x, y, yaw, pitch;
    bool moved = false;
    double grab = 1;
  };
  struct Pinch {
    double spread, fov;
  };
  struct PendingTap {
    double time, x, y;
    std::optional<Vec2> floor;
  };

  double spread() const;
  void resolveDoubleTap(double nx, double ny);

  const RoomDescription& room_;
  InputCommands& commands_;
  std::vector<Pressed> pressed_;
  std::optional<Drag> drag_;
  std::optional<Pinch> pinch_;
  bool swallow_ = false;
  std::optional<PendingTap> pending_;
};

}  // namespace nook
