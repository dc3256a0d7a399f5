#pragma once
// The room view: one room on one GL context. It owns the scene and the switch turner, runs one
// step and one drawing per display frame, sizes the internal image to the stage, and offers the
// command surface that the game view, input and automation act through. The host (the page's
// binding, or a headless tool) makes the GL context current before creating it and drives
// `frame` from its display-frame callback; signals leave through the host's sink.
//
// Sections (room_view.cpp): creation, frame loop, drawing, sizing, commands.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cat/cat.hpp"
#include "content/json.hpp"
#include "content/loaded_bundle.hpp"
#include "render/scene.hpp"
#include "render/switch_turner.hpp"
#include "room/room_description.hpp"
#include "view/camera.hpp"
#include "view/focus_view.hpp"
#include "game/pointer_input.hpp"
#include "game/room_input.hpp"
#include "view/movement.hpp"
#include "view/viewer_shadow.hpp"
#include "view/writing.hpp"
#include "view/projection.hpp"
#include "world/clock.hpp"
#include "world/weather.hpp"
#include "world/world_description.hpp"

namespace nook {

inline constexpr double kMaxFrameStep = 0.05;  // seconds
inline constexpr double kHeightCap = 1.4;      // the stage's height counts at most 1.4 × its width
inline constexpr int kMaxImageWidth = 2048;

struct RoomViewHost {
  std::function<void(const Json& signal)> signal;
  // The error report: the first error of a frame step or drawing, once per room view.
  std::function<void(const std::string& message)> report;
  std::function<Millis()> now;  // the real time
  // The game view's click callback: a double tap's object id or look-closer view key.
  std::function<void(const std::string& target)> click;
};

// What a sizing gives the host: the canvas's size in page pixels and the internal image.
struct Sizing {
  double canvasWidth = 0, canvasHeight = 0;
  ImageSize image;
};
// The stage's size → the sizing, or none when either side is 0.
std::optional<Sizing> sizingFor(double stageWidth, double stageHeight, ImageSize base);

class RoomView {
 public:
  // Fails with "room <id> is missing" for a room the bundle lacks.
  RoomView(std::shared_ptr<const LoadedBundle> bundle, const std::string& room, Environment initial,
           RoomViewHost host, bool offscreen);
  ~RoomView();

  // One display frame at timestamp `t` (ms): the step, then the drawing, each guarded.
  void frame(double t);
  // The drawing alone, unguarded (tools, and reads of the picture).
  void draw();
  // The stage changed size; returns the sizing applied, or none when nothing happened.
  std::optional<Sizing> resize(double stageWidth, double stageHeight);

  // Commands.
  const Environment& env() const { return env_; }
  void setLight(const std::string& id, bool on);
  void setSwitch(const std::string& id, bool on);
  // Fails for numbers that are not finite, and for a place the viewer could not walk to.
  void setEye(const Vec2& eye);
  // Puts the camera at a pose at once, targets included (tools, tests, the look commands).
  void setPose(const Pose& pose);
  // The camera's own pose (not the look-closer view's blend).
  Pose pose() const { return camera_.pose(); }
  // Radians; cancels walking. Fails for numbers that are not finite.
  void look(double yaw, double pitch);
  void focus(const std::string& id);
  void unfocus();
  std::optional<std::string> focused() const { return focus_.focused(); }
  bool focusActive() const { return focus_.active(); }
  // Zoom for input: clamped to [30°, the optics' field of view]; the lens follows.
  void setZoom(double fovDegrees);
  void dropZoom();
  const Camera& camera() const { return camera_; }
  void walkTo(const Vec2& point);
  // Drops the zoom, walks to the home position and turns to face forward.
  void walkHome();
  const Movement& movement() const { return movement_; }
  // Seated there at once (tools, tests); fails for a seat the room lacks or without walking.
  void seatAt(const std::string& seat) { movement_.seatNow(seat); }
  // Writing at the writing seat the viewer sits on: starts a sheet (when not writing already),
  // or lets the props drift away.
  void startWriting();
  void stopWriting() { writing_.stop(); }
  bool writingActive() const { return writing_.active(); }
  const Writing& writing() const { return writing_; }
  // Pointer, wheel and key events of the canvas, in page pixels and milliseconds.
  PointerInput& input() { return *input_; }
  void resetPlace();
  void watchHome(std::function<void(bool)> watcher);
  void setOptics(const Optics& optics);
  void setClock(std::optional<Millis> clock);
  void setSeason(std::optional<std::string> name);
  std::optional<std::string> season() const { return appliedSeason_; }
  void setWind(const Wind& wind);
  // Only the fields given go into the override; the others stay live.
  void setWind(const WindOverride& wind);
  Wind wind() const { return current_.wind; }
  void setWeather(const std::optional<WeatherRecord>& weather);
  void setWeather(const WeatherOverride& given);
  const WeatherRecord& weather() const { return current_; }
  Millis now() const;
  Millis calendar() const;
  DayStage stage() const { return env_.time; }
  void pause(bool on);
  bool paused() const { return paused_; }
  void setTimeScale(double factor);
  double timeScale() const { return timeScale_; }
  double yaw() const { return degrees(camera_.yaw); }
  double pitch() const { return degrees(camera_.pitch); }
  double yawTarget() const { return degrees(camera_.yawTarget); }
  double pitchTarget() const { return degrees(camera_.pitchTarget); }
  double maxPitch() const { return maxPitchOf(*room_); }
  Vec2 eye() const { return camera_.eye; }
  ImageSize screen() const { return scene_->size(); }
  double focal() const;
  // Steps the cat by round(seconds × 60) steps of 1/60 s (there is no cat yet), then draws.
  void advance(double seconds);
  std::optional<ScreenPoint> locate(const std::string& id);

  // The cat, when this room is the cat room.
  const Cat* cat() const { return cat_.get(); }
  void placeCat(const std::string& place, const std::string& activity);
  void showCat(bool on);
  void freezeCat(bool on);
  // A new cat in its basket; with a seed, the shared random source is seeded first.
  void resetCat(std::optional<double> seed);
  // Asks the cat for a routine; a word that is no routine id changes nothing.
  void request(const std::string& routine);
  // Steps the cat by 1/60 s until a cat signal matches `kind` and `fields`, at most
  // round(seconds × 60) steps; draws, then returns it or fails with "no <kind> <fields> within <s>s
  // of cat time".
  Json advanceUntil(const std::string& kind, const Json& fields, double seconds);

  Scene& scene() { return *scene_; }
  const Scene& scene() const { return *scene_; }
  ImageSize baseSize() const;
  const RoomDescription& room() const { return *room_; }

 private:
  friend class RoomInput;
  void step(double dt);
  void writingStep(double dt);
  void placeWritingProps();
  void signal(Json s) const;
  void sendEnv(bool log);
  double fov() const { return camera_.fov(); }
  Vec2 home() const;
  // What a command's drawing does at once: every step of the drawing but the scene's picture,
  // so its signals and the scene's state follow the command; the picture itself comes with the
  // next display frame or read. Settings applied one after another then cost one picture.
  void drawSoon();
  // The pose drawn this frame: the look-closer view's blend, else the camera's own.
  Pose drawnPose() const { return focus_.pose(camera_.pose()); }

  std::shared_ptr<const LoadedBundle> bundle_;
  const RoomDescription* room_;
  RoomViewHost host_;
  const WorldDescription* world_ = nullptr;
  Location location_;
  Environment env_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<SwitchTurner> turner_;

  std::optional<double> lastFrame_;
  bool paused_ = false;
  double timeScale_ = 1;
  Camera camera_;
  FocusController focus_;
  Movement movement_;
  ViewerShadow viewerShadow_;
  std::optional<PlayerShadow> lastShadow_;
  bool shadowSent_ = false;
  Writing writing_;
  int penProp_ = -1, sheetProp_ = -1;
  RoomInput inputCommands_{*this};
  std::unique_ptr<PointerInput> input_;
  std::optional<Millis> clockOverride_;
  std::optional<Millis> skyAt_;  // the whole second the sky was found for
  SkyState sky_;
  std::optional<std::string> seasonOverride_;
  std::optional<std::string> appliedSeason_;
  bool seasonApplied_ = false;
  WeatherRecord current_, lastApplied_;
  std::optional<WeatherOverride> weatherOverride_;
  bool weatherApplied_ = false;
  double windClock_ = 0;
  bool sized_ = false;
  std::function<void(bool)> homeWatcher_;
  std::optional<bool> lastHome_;
  bool rendered_ = false;
  bool frameErrorReported_ = false;
  std::unique_ptr<Cat> cat_;
  bool catShown_ = true, catFrozen_ = false;
  // While advanceUntil waits: the signal it waits for, and the first that matched.
  std::optional<std::pair<std::string, Json>> catAwait_;
  std::optional<Json> catMatched_;
};

}  // namespace nook
