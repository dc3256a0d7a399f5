#include "game/room_view.hpp"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "base/error.hpp"
#include "content/number_text.hpp"
#include "world/sky.hpp"

namespace nook {
namespace {

const RoomDescription* roomOrFail(const LoadedBundle& bundle, const std::string& room) {
  const RoomDescription* found = bundle.rooms.find(room);
  if (!found) throw Error("room " + room + " is missing");
  return found;
}

double rounded3(double v) { return std::round(v * 1000) / 1000; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

std::optional<Sizing> sizingFor(double stageWidth, double stageHeight, ImageSize base) {
  const double W = stageWidth, H = std::min(stageHeight, stageWidth * kHeightCap);
  if (!(W > 0) || !(H > 0)) return std::nullopt;
  const double k = std::min(W / base.width, H / base.height);
  const int width = int(std::min<double>(kMaxImageWidth, std::max(1.0, std::round(W / k))));
  const int height = int(std::max(1.0, std::round(H / k)));
  return Sizing{W, H, {width, height}};
}

RoomView::RoomView(std::shared_ptr<const LoadedBundle> bundle, const std::string& room, Environment initial,
                   RoomViewHost host, bool offscreen)
    : bundle_(std::move(bundle)),
      room_(roomOrFail(*bundle_, room)),
      host_(std::move(host)),
      env_(std::move(initial)),
      camera_(room_->camera.fov, maxPitchOf(*room_)),
      focus_(*room_, [this](const std::vector<Vec3>& points, const Pose& pose) { return scene_->frame(points, pose); }),
      movement_(*room_, camera_, [this](Json s) { signal(std::move(s)); }, [this] {
        writing_.hide();
        placeWritingProps();
      }) {
  if (bundle_->world) world_ = &*bundle_->world;
  location_ = world_ ? world_->location : fallbackLocation();
  current_ = lastApplied_ = defaultWeather();
  const ImageSize base{int(bundle_->game.resolution.width), int(bundle_->game.resolution.height)};
  scene_ = std::make_unique<Scene>(base, *room_, bundle_->palette, bundle_->textures, offscreen, world_);
  scene_->setOptics(fov(), camera_.optics().centred);
  Scene* scene = scene_.get();
  turner_ = std::make_unique<SwitchTurner>(
      *room_, env_,
      [scene](const std::vector<std::string>& ids, const Vec3& pivot, const Vec3& axis, double angle) {
        scene->turnObjects(ids, pivot, axis, angle);
      },
      [scene] { scene->redrawShadows(); });
  scene_->setEnv(env_);
  if (movement_.canWalk()) {
    penProp_ = scene_->addProp(writingPen());
    sheetProp_ = scene_->addProp(writingSheet());
  }
  input_ = std::make_unique<PointerInput>(*room_, inputCommands_);
  signal(Json{{"kind", "env"}});  // completed with the record below
  resetCat(std::nullopt);
}

RoomView::~RoomView() = default;

void RoomView::signal(Json s) const {
  if (s["kind"] == "env") {
    const Json record = environmentToJson(env_);
    for (const auto& [k, v] : record.items()) s[k] = v;
  }
  if (host_.signal) host_.signal(s);
}

void RoomView::sendEnv(bool log) {
  scene_->setEnv(env_);
  if (log) signal(Json{{"kind", "env"}});
}

Vec2 RoomView::home() const {
  return scene_->size().height > bundle_->game.resolution.height ? Vec2{0, 5} : Vec2{0, 10};
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void RoomView::frame(double t) {
  auto guard = [&](auto&& body) {
    try {
      body();
      return true;
    } catch (const std::exception& e) {
      if (!frameErrorReported_) {
        frameErrorReported_ = true;
        if (host_.report) host_.report(e.what());
      }
      return false;
    }
  };
  guard([&] {
    const double dt = std::min(kMaxFrameStep, lastFrame_ ? (t - *lastFrame_) / 1000 : 0.0) * timeScale_;
    lastFrame_ = t;
    input_->tick(t);
    step(std::max(0.0, dt));
  });
  if (guard([&] { draw(); }) && !rendered_) {
    rendered_ = true;
    signal(Json{{"kind", "rendered"}});
  }
}

void RoomView::step(double dt) {
  if (!paused_) {
    windClock_ += dt;
    scene_->tickLeaves(dt);
  }
  writingStep(dt);
  if (const auto reached = focus_.step(dt))
    signal(Json{{"kind", "focus"}, {"target", reached->target ? Json(*reached->target) : Json(nullptr)}});
  for (const auto& turned : turner_->step(dt)) signal(Json{{"kind", "turned"}, {"id", turned.id}, {"open", turned.open}});
  if (camera_.smooth(dt))
    signal(Json{{"kind", "orbit"}, {"yaw", rounded3(degrees(camera_.yaw))}, {"pitch", rounded3(degrees(camera_.pitch))}});
  movement_.step(dt);
  if (!paused_ && cat_ && !catFrozen_ && dt > 0) {
    const int steps = int(std::ceil(dt / kMaxFrameStep - 1e-9));
    for (int i = 0; i < steps; ++i) cat_->update(dt / steps);
  }
}

void RoomView::writingStep(double dt) {
  if (!writing_.active()) return;
  const auto update = writing_.update(dt);
  if (const Seat* seat = movement_.seatedSeat(); seat && seat->write)
    camera_.look(camera_.yawTarget, radians(seat->pitch + (seat->write->pitch - seat->pitch) * update.look));
  placeWritingProps();
  if (update.done) signal(Json{{"kind", "writing"}, {"on", false}});
}

void RoomView::placeWritingProps() {
  if (penProp_ < 0) return;
  scene_->placeProp(penProp_, writing_.pen().at, writing_.pen().yaw, writing_.pen().shown);
  scene_->placeProp(sheetProp_, writing_.sheet().at, writing_.sheet().yaw, writing_.sheet().shown);
}

void RoomView::startWriting() {
  const Seat* seat = movement_.seatedSeat();
  if (!seat || !seat->write || writing_.active() || movement_.seatMoving()) return;
  if (!writing_.start(*room_, *seat->write, camera_.eye)) return;
  placeWritingProps();
  signal(Json{{"kind", "writing"}, {"on", true}});
}

// ---------------------------------------------------------------------------------------------
// Drawing

void RoomView::draw() {
  drawSoon();
  scene_->render();
}

void RoomView::drawSoon() {
  const Millis realNow = host_.now ? host_.now() : 0;
  const Millis clock = clockOverride_.value_or(realNow);

  // 1. The home check.
  if (homeWatcher_) {
    const Vec2 h = home();
    const double dx = camera_.eye[0] - h[0], dz = camera_.eye[1] - h[1];
    const bool still = !movement_.seated() && !movement_.seatMoving() && !movement_.walking();
    const bool atHome = still && !camera_.zoom() && std::sqrt(dx * dx + dz * dz) <= 0.4 &&
                        std::fabs(wrapAngle(camera_.yaw)) <= 0.02 && std::fabs(camera_.pitch) <= 0.02;
    if (!lastHome_ || *lastHome_ != atHome) {
      lastHome_ = atHome;
      homeWatcher_(atHome);
    }
  }
  // 2. The viewer's shadow.
  const auto shadow = viewerShadow_.step(*room_, env_, camera_.eye, movement_.velocity(), camera_.yaw,
                                         !movement_.seated() && !movement_.seatMoving());
  if (!shadowSent_ || !sameShadow(shadow, lastShadow_)) {
    shadowSent_ = true;
    lastShadow_ = shadow;
    scene_->setPlayerShadow(shadow);
  }
  // 3. The season.
  const std::span<const Season> seasons = world_ ? std::span<const Season>(world_->seasons) : std::span<const Season>();
  const Season* season = nullptr;
  if (seasonOverride_) {
    for (const auto& s : seasons)
      if (s.name == *seasonOverride_) season = &s;
  } else {
    season = seasonAt(realNow, location_.latitude, seasons);
  }
  const std::optional<std::string> name = season ? std::optional<std::string>(season->name) : std::nullopt;
  if (!seasonApplied_ || name != appliedSeason_) {
    seasonApplied_ = true;
    appliedSeason_ = name;
    scene_->setSeason(season, env_);
    signal(Json{{"kind", "season"}, {"name", name ? Json(*name) : Json(nullptr)}});
  }
  // 4. The sky, at the clock's whole second: in a second the sun and the moon move a hundredth
  // of a pixel, and a sky that holds still between seconds is not drawn again in every frame.
  const Millis skyAt = Millis(std::floor(double(clock) / 1000)) * 1000;
  if (!skyAt_ || *skyAt_ != skyAt) {
    skyAt_ = skyAt;
    sky_ = skyState(skyAt, location_, room_->facing);
  }
  const SkyState& sky = sky_;
  scene_->setSky(sky);
  if (sky.stage != env_.time) {
    env_.time = sky.stage;
    sendEnv(true);
  }
  // 5. The weather.
  current_ = currentWeather(world_, calendar(), location_, weatherOverride_);
  if (!weatherApplied_ || noticeablyChanged(current_, lastApplied_)) {
    weatherApplied_ = true;
    lastApplied_ = current_;
    scene_->setWeather(current_, env_);
    signal(Json{{"kind", "weather"},
                {"precip", precipSchema().write(current_.precip)},
                {"clouds", cloudKindSchema().write(current_.clouds)}});
  }
  // 6. Wind. 7. Clock. 8. Camera. 9. The scene.
  scene_->setWind(windVector(current_, room_->facing), windClock_);
  scene_->tickClock(clock, localSolarHour(clock, location_));
  const Vec3 eye = scene_->setView(drawnPose());
  if (cat_) cat_->setViewer(eye);  // the room frame is the cat's content frame
  if (cat_ && catShown_) scene_->setCat(&cat_->model(), &cat_->description().tuning.SHADOW);
  else scene_->setCat(nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Sizing

std::optional<Sizing> RoomView::resize(double stageWidth, double stageHeight) {
  const ImageSize base{int(bundle_->game.resolution.width), int(bundle_->game.resolution.height)};
  auto sizing = sizingFor(stageWidth, stageHeight, base);
  if (!sizing) return std::nullopt;
  scene_->resize(sizing->image.width, sizing->image.height);
  if (!sized_) {
    sized_ = true;
    camera_.eye = home();
  }
  focus_.refit();
  drawSoon();
  return sizing;
}

// ---------------------------------------------------------------------------------------------
// Commands

void RoomView::setLight(const std::string& id, bool on) {
  if (bool* v = env_.lights.find(id)) *v = on;
  else env_.lights.push(id, on);
  sendEnv(true);
  drawSoon();
}

void RoomView::setSwitch(const std::string& id, bool on) {
  turner_->set(id, on);
  if (!env_.switches) env_.switches.emplace();
  if (bool* v = env_.switches->find(id)) *v = on;
  else env_.switches->push(id, on);
  sendEnv(true);
  drawSoon();
}

namespace {

// Commands reach here from automation and tools with anything in them; the camera must never
// hold a number that is not finite, since nothing brings it back but a reset.
void requireFinite(std::initializer_list<double> values, const char* message) {
  for (double v : values)
    if (!std::isfinite(v)) throw Error(message);
}

std::string pointText(const Vec2& p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%g, %g)", p[0], p[1]);
  return text;
}

}  // namespace

void RoomView::setEye(const Vec2& eye) {
  requireFinite({eye[0], eye[1]}, "setEye needs two finite numbers");
  // Placed only where the viewer could walk to: from anywhere else a walk cannot get back.
  if (const auto& area = movement_.area()) {
    if (const std::string* by = area->probe(eye)) {
      throw Error("setEye at " + pointText(eye) + (*by == kWall ? " is outside the walls" : " is inside " + *by));
    }
  }
  movement_.stop();
  camera_.eye = eye;
  drawSoon();
}

void RoomView::setPose(const Pose& pose) {
  camera_.place(pose);
  sized_ = true;  // an explicit pose is not replaced by the home position
}

void RoomView::look(double yaw, double pitch) {
  requireFinite({yaw, pitch}, "look needs a finite yaw and pitch");
  movement_.cancelWalk();
  camera_.look(yaw, pitch);
}

void RoomView::walkTo(const Vec2& point) {
  requireFinite({point[0], point[1]}, "walkTo needs two finite numbers");
  movement_.walkTo(point, false);
}

void RoomView::walkHome() {
  dropZoom();
  movement_.walkTo(home(), true);
}

void RoomView::focus(const std::string& id) { focus_.start(id, camera_.pose()); }

void RoomView::unfocus() { focus_.leave(camera_.pose()); }

void RoomView::setZoom(double fovDegrees) {
  camera_.setZoom(fovDegrees);
  scene_->setOptics(fov(), camera_.optics().centred);
}

void RoomView::dropZoom() {
  camera_.dropZoom();
  scene_->setOptics(fov(), camera_.optics().centred);
}

void RoomView::resetPlace() {
  dropZoom();
  movement_.reset();
  camera_.place(Pose{home(), 0, 0, 0});
  drawSoon();
}

void RoomView::watchHome(std::function<void(bool)> watcher) {
  homeWatcher_ = std::move(watcher);
  lastHome_.reset();
}

void RoomView::setOptics(const Optics& optics) {
  camera_.setOptics(optics);
  scene_->setOptics(fov(), camera_.optics().centred);
  drawSoon();
}

void RoomView::setClock(std::optional<Millis> clock) {
  clockOverride_ = clock;
  drawSoon();
}

void RoomView::setSeason(std::optional<std::string> name) {
  seasonOverride_ = std::move(name);
  seasonApplied_ = false;
  drawSoon();
}

void RoomView::setWind(const Wind& wind) { setWind(WindOverride{wind.speed, wind.from}); }

void RoomView::setWind(const WindOverride& wind) {
  weatherOverride_ = overrideWind(weatherOverride_, wind);
  drawSoon();
}

void RoomView::setWeather(const std::optional<WeatherRecord>& weather) {
  if (weather) return setWeather(overrideWith(std::nullopt, *weather));
  weatherOverride_.reset();
  weatherApplied_ = false;
  drawSoon();
}

void RoomView::setWeather(const WeatherOverride& given) {
  weatherOverride_ = overrideWith(weatherOverride_, given);
  weatherApplied_ = false;
  drawSoon();
}

Millis RoomView::now() const { return clockOverride_.value_or(host_.now ? host_.now() : 0); }

Millis RoomView::calendar() const {
  const Millis real = host_.now ? host_.now() : 0;
  if (!seasonOverride_ || !world_) return real;
  return seasonDate(real, location_.latitude, world_->seasons, *seasonOverride_);
}

void RoomView::pause(bool on) {
  paused_ = on;
  if (on) {
    windClock_ = 0;
    scene_->clearLeaves();
  }
}

void RoomView::setTimeScale(double factor) {
  if (!(factor >= 0) || !std::isfinite(factor)) throw Error("a time scale is a number of 0 or more");
  timeScale_ = factor;
}

ImageSize RoomView::baseSize() const {
  return {int(bundle_->game.resolution.width), int(bundle_->game.resolution.height)};
}

double RoomView::focal() const { return focalLength(bundle_->game.resolution.width, fov()); }


void RoomView::advance(double seconds) {
  if (!(seconds >= 0) || !std::isfinite(seconds)) throw Error("advance needs a number of seconds of 0 or more");
  if (cat_)
    for (long i = std::lround(seconds * 60); i > 0; --i) cat_->update(1.0 / 60);
  drawSoon();
}

void RoomView::placeCat(const std::string& place, const std::string& activity) {
  if (!cat_) throw Error("there is no cat in this room");
  cat_->place(place, activity);
  drawSoon();
}

void RoomView::showCat(bool on) {
  catShown_ = on;
  drawSoon();
}

void RoomView::freezeCat(bool on) { catFrozen_ = on; }

namespace {

// A signal of the kind whose every named field has the same JSON text.
bool signalMatches(const Json& signal, const std::string& kind, const Json& fields) {
  if (!signal.contains("kind") || signal["kind"] != kind) return false;
  if (!fields.is_object()) return true;
  for (auto it = fields.begin(); it != fields.end(); ++it)
    if (!signal.contains(it.key()) || signal[it.key()].dump() != it.value().dump()) return false;
  return true;
}

}  // namespace

void RoomView::resetCat(std::optional<double> seed) {
  cat_.reset();
  if (!bundle_->cat || room_ != bundle_->rooms.find(bundle_->game.catRoomId())) return;
  if (seed) sharedRandom().seed(*seed);
  auto sink = host_.signal;
  cat_ = std::make_unique<Cat>(*bundle_->cat, sharedRandom(), [this, sink](const Json& s) {
    if (sink) sink(s);
    if (catAwait_ && !catMatched_ && signalMatches(s, catAwait_->first, catAwait_->second)) catMatched_ = s;
  });
}

void RoomView::request(const std::string& routine) {
  if (!cat_) throw Error("there is no cat in this room");
  cat_->request(routine);
}

Json RoomView::advanceUntil(const std::string& kind, const Json& fields, double seconds) {
  if (!(seconds >= 0) || !std::isfinite(seconds)) throw Error("advanceUntil needs a number of seconds of 0 or more");
  catAwait_.emplace(kind, fields);
  catMatched_.reset();
  if (cat_)
    for (long i = std::lround(seconds * 60); i > 0 && !catMatched_; --i) cat_->update(1.0 / 60);
  catAwait_.reset();
  drawSoon();
  if (!catMatched_) {
    throw Error("no " + kind + " " + fields.dump() + " within " + numberText(seconds) + "s of cat time");
  }
  return *std::exchange(catMatched_, std::nullopt);
}

std::optional<ScreenPoint> RoomView::locate(const std::string& id) {
  scene_->setView(drawnPose());
  return scene_->locate(id);
}

}  // namespace nook
