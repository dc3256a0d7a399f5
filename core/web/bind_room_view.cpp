// The room view for the page: a WebGL2 context on the page's canvas, the room view's frame and
// command surface, and the canvas's sizing. Records cross as JSON text; the only call made per
// display frame is the function frameCall() gives.
//
// Supports: WebGL2 only (no WebGL1 fallback), one context per room view, a lost context that is
// restored (every GPU object made again), a drawing buffer kept readable on request.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/val.h>

#include <map>
#include <memory>
#include <string>

#include "cat/cat_status.hpp"
#include "game/room_view.hpp"
#include "web/page_bundle.hpp"
#include "web/page_errors.hpp"
#include "world/weather.hpp"
#include "world/weather_record.hpp"

using emscripten::val;

namespace nook::web {
namespace {

// Gives the page a real null for absent text, which keeps it apart from an empty string.
val orNull(const std::optional<std::string>& s) { return s ? val(*s) : val::null(); }

// Starts from the defaults of Optics and overwrites just the fields that are present. A null fov
// counts as missing, while a null in one of the other fields throws when it is read as a number or
// a switch.
Optics opticsFromJson(const Json& j) {
  Optics o;
  if (j.contains("fov") && !j["fov"].is_null()) o.fov = j["fov"].get<double>();
  if (j.contains("turn")) o.turn = j["turn"].get<double>();
  if (j.contains("smooth")) o.smooth = j["smooth"].get<double>();
  if (j.contains("centred")) o.centred = j["centred"].get<bool>();
  // The range is tested as a negation so that a value which compares false with everything is
  // refused too. 1 is accepted and 180 is not, because the tangent of half of 180 degrees has no
  // finite value to build a focal length from.
  if (o.fov && !(*o.fov >= 1 && *o.fov < 180)) throw Error("a field of view is between 1 and 180 degrees");
  return o;
}

class PageRoomView;

// Display frames reach a view through a plain export, by the view's number, not through a bound
// method: the binding's wrapper of a method allocates on every call, and frames come sixty a
// second for hours. A number whose view is gone is ignored.
std::map<int, PageRoomView*>& framedViews() {
  static std::map<int, PageRoomView*> views;
  return views;
}

EM_JS(emscripten::EM_VAL, nook_frame_function, (int id), {
  return Emval.toHandle(function(t) { _nook_room_view_frame(id, t); });
});

class PageRoomView {
 public:
  PageRoomView(const PageBundle& bundle, const std::string& room, val canvas, const std::string& environment,
               val options)
      : canvas_(canvas), onSignal_(options["onSignal"]), onError_(options["onError"]), onClick_(options["onClick"]) {
    guarded([&] {
      Environment env = environmentFromJson(parseJson(environment));
      if (!bundle.bundle()->rooms.contains(room)) throw Error("room " + room + " is missing");
      // emscripten finds canvases by selector: give this one an id if it has none.
      std::string id = canvas["id"].as<std::string>();
      if (id.empty()) {
        static int counter = 0;
        id = "nook-room-view-" + std::to_string(++counter);
        canvas.set("id", id);
      }
      selector_ = "#" + id;
      EmscriptenWebGLContextAttributes attributes;
      emscripten_webgl_init_context_attributes(&attributes);
      attributes.majorVersion = 2;
      attributes.minorVersion = 0;
      // Every pixel the room view draws is opaque; a drawing buffer without alpha, though, is
      // emulated by some browsers, which makes each copy into it several times dearer.
      attributes.alpha = true;
      attributes.depth = false;
      attributes.stencil = false;
      attributes.antialias = false;
      attributes.premultipliedAlpha = false;
      attributes.preserveDrawingBuffer = options["preserveDrawingBuffer"].as<bool>();
      attributes.enableExtensionsByDefault = false;
      context_ = emscripten_webgl_create_context(selector_.c_str(), &attributes);
      if (context_ <= 0) throw Error("the canvas gives no webgl2 context");
      emscripten_webgl_make_context_current(context_);
      // Lets the browser compile the programs side by side; it changes no picture.
      emscripten_webgl_enable_extension(context_, "KHR_parallel_shader_compile");
      emscripten_set_webglcontextlost_callback(selector_.c_str(), this, false, &PageRoomView::lost);
      emscripten_set_webglcontextrestored_callback(selector_.c_str(), this, false, &PageRoomView::restored);

      RoomViewHost host;
      host.signal = [this](const Json& s) {
        if (onSignal_.typeOf().as<std::string>() == "function") onSignal_(s.dump());
      };
      host.report = [this](const std::string& message) {
        if (onError_.typeOf().as<std::string>() == "function") onError_(message);
        else val::global("console").call<void>("error", message);
      };
      host.now = [] { return Millis(emscripten_date_now()); };
      host.click = [this](const std::string& target) {
        if (onClick_.typeOf().as<std::string>() == "function") onClick_(target);
      };
      try {
        view_ = std::make_unique<RoomView>(bundle.bundle(), room, std::move(env), std::move(host), false);
        view_->scene().presentChangesOnly(options["presentChangesOnly"].isTrue());
      } catch (...) {
        release();
        throw;
      }
    });
  }

  ~PageRoomView() {
    framedViews().erase(frameId_);
    release();
  }

  void frame(double t) {
    if (!view_ || lost_) return;
    emscripten_webgl_make_context_current(context_);
    view_->frame(t);
  }
  // (timestamp) => void: one display frame, as frame(t) above.
  val frameCall() {
    static int counter = 0;
    if (!frameId_) {
      frameId_ = ++counter;
      framedViews()[frameId_] = this;
    }
    return val::take_ownership(nook_frame_function(frameId_));
  }

  // The stage's size in page pixels → { canvasWidth, canvasHeight, width, height } or null.
  val resize(double stageWidth, double stageHeight) {
    return call([&] {
      const ImageSize base = baseSize();
      const auto sizing = sizingFor(stageWidth, stageHeight, base);
      if (!sizing) return val::null();
      // Giving a canvas its size, even the one it has, empties its drawing buffer.
      emscripten_set_canvas_element_size(selector_.c_str(), sizing->image.width, sizing->image.height);
      view_->scene().drawingBufferCleared();
      val style = canvas_["style"];
      style.set("width", std::to_string(sizing->canvasWidth) + "px");
      style.set("height", std::to_string(sizing->canvasHeight) + "px");
      style.set("imageRendering", "pixelated");
      view_->resize(stageWidth, stageHeight);
      return val(Json{{"canvasWidth", sizing->canvasWidth},
                      {"canvasHeight", sizing->canvasHeight},
                      {"width", sizing->image.width},
                      {"height", sizing->image.height}}
                     .dump());
    });
  }

  std::string env() const { return environmentToJson(live().env()).dump(); }
  void setLight(const std::string& id, bool on) {
    call([&] { view_->setLight(id, on); });
  }
  void setSwitch(const std::string& id, bool on) {
    call([&] { view_->setSwitch(id, on); });
  }
  void setEye(double x, double z) {
    call([&] { view_->setEye({x, z}); });
  }
  val eye() const {
    const Vec2 e = live().eye();
    val out = val::array();
    out.call<void>("push", e[0], e[1]);
    return out;
  }
  void resetPlace() {
    call([&] { view_->resetPlace(); });
  }
  void look(double yaw, double pitch) {
    call([&] { view_->look(yaw, pitch); });
  }
  void focus(const std::string& id) {
    call([&] { view_->focus(id); });
  }
  void unfocus() {
    call([&] { view_->unfocus(); });
  }
  val focused() const { return orNull(live().focused()); }
  // Input events, forwarded as they come: page pixels, the canvas's page rectangle, and the
  // events' time stamps (the display frames' clock). A press answers whether to capture.
  bool pointerDown(int id, const std::string& type, double x, double y, double time) {
    return call([&] { return view_->input().press(id, pointerKindOf(type), x, y, time); });
  }
  void pointerMove(int id, double x, double y, double left, double top, double width, double height) {
    call([&] { view_->input().move(id, x, y, {left, top, width, height}); });
  }
  void pointerUp(int id, double x, double y, double left, double top, double width, double height, double time) {
    call([&] { view_->input().release(id, x, y, {left, top, width, height}, time); });
  }
  void pointerCancel(int id) {
    call([&] { view_->input().cancel(id); });
  }
  void wheel(double deltaY) {
    call([&] { view_->input().wheel(deltaY); });
  }
  void keyDown() {
    call([&] { view_->input().key(); });
  }
  void walkTo(double x, double z) {
    call([&] { view_->walkTo({x, z}); });
  }
  void walkHome() {
    call([&] { view_->walkHome(); });
  }
  void watchHome(val watcher) {
    call([&] { view_->watchHome([watcher](bool atHome) { watcher(atHome); }); });
  }
  void setOptics(const std::string& optics) {
    call([&] { view_->setOptics(opticsFromJson(parseJson(optics))); });
  }
  void setClock(val clock) {
    call([&] {
      if (clock.isNull() || clock.isUndefined()) view_->setClock(std::nullopt);
      else view_->setClock(Millis(clock.as<double>()));
    });
  }
  void setSeason(val name) {
    call([&] { view_->setSeason(storedText(name)); });
  }
  val season() const { return orNull(live().season()); }
  void setWind(const std::string& wind) {
    call([&] { view_->setWind(schema::validate(windOverrideSchema(), parseJson(wind))); });
  }
  std::string wind() const { return windSchema().write(live().wind()).dump(); }
  void setWeather(val weather) {
    call([&] {
      if (weather.isNull() || weather.isUndefined()) return view_->setWeather(std::nullopt);
      view_->setWeather(schema::validate(weatherOverrideSchema(), parseJson(weather.as<std::string>())));
    });
  }
  std::string weather() const { return weatherRecordSchema().write(live().weather()).dump(); }
  double now() const { return double(live().now()); }
  double calendar() const { return double(live().calendar()); }
  std::string stage() const { return std::string(dayStageName(live().stage())); }
  void pause(bool on) {
    call([&] { view_->pause(on); });
  }
  void setTimeScale(double factor) {
    call([&] { view_->setTimeScale(factor); });
  }
  double timeScale() const { return live().timeScale(); }
  double yaw() const { return live().yaw(); }
  double pitch() const { return live().pitch(); }
  double yawTarget() const { return live().yawTarget(); }
  double pitchTarget() const { return live().pitchTarget(); }
  double maxPitch() const { return live().maxPitch(); }
  val screen() const {
    const auto s = live().screen();
    val out = val::array();
    out.call<void>("push", s.width, s.height);
    return out;
  }
  double focal() const { return live().focal(); }
  void advance(double seconds) {
    call([&] { view_->advance(seconds); });
  }
  // JSON text of the cat's summary, or "null" without a cat.
  std::string cat() const { return live().cat() ? live().cat()->summary().dump() : "null"; }
  // The cat commands take what the page hands them and say plainly when it is not text.
  void placeCat(val place, val activity) {
    call([&] {
      if (!place.isString() || !activity.isString()) throw Error("placeCat needs a place and an activity as text");
      view_->placeCat(place.as<std::string>(), activity.as<std::string>());
    });
  }
  void showCat(bool on) {
    call([&] { view_->showCat(on); });
  }
  void resetCat(double seed) {
    call([&] { view_->resetCat(seed); });
  }
  void request(val routine) {
    call([&] {
      if (!routine.isString()) throw Error("request needs a routine id as text");
      view_->request(routine.as<std::string>());
    });
  }
  // The matching signal as JSON text; `fields` is JSON text of an object, or none for any.
  std::string advanceUntil(val kind, val fields, val seconds) {
    return call([&] {
      if (!kind.isString()) throw Error("advanceUntil needs a signal kind as text");
      const bool none = fields.isNull() || fields.isUndefined();
      if (!none && !fields.isString()) throw Error("advanceUntil needs its fields as JSON text");
      if (!seconds.isNumber()) throw Error("advanceUntil needs a number of seconds of 0 or more");
      const Json match = none ? Json::object() : parseJson(fields.as<std::string>());
      return view_->advanceUntil(kind.as<std::string>(), match, seconds.as<double>()).dump();
    });
  }
  // JSON text of the status line's candidate keys, or "null" without a cat.
  std::string catStatus() const {
    if (!live().cat()) return "null";
    const CatStatusKeys k = catStatusKeys(live().cat()->state());
    return Json{{"doing", k.doing}, {"where", k.where}}.dump();
  }
  // The object's innermost visible pixel: in normalised device coordinates, or in the page's
  // viewport coordinates.
  val locate(const std::string& id) {
    return call([&] {
      const auto p = view_->locate(id);
      if (!p) return val::null();
      val out = val::object();
      out.set("x", p->x);
      out.set("y", p->y);
      return out;
    });
  }
  val pointOf(const std::string& id) {
    return call([&] {
      const auto p = view_->locate(id);
      if (!p) return val::null();
      val rect = canvas_.call<val>("getBoundingClientRect");
      val out = val::object();
      out.set("x", rect["left"].as<double>() + (p->x + 1) / 2 * rect["width"].as<double>());
      out.set("y", rect["top"].as<double>() + (1 - p->y) / 2 * rect["height"].as<double>());
      return out;
    });
  }
  // Draws, then the canvas as a PNG data URL (read in the same task, so it holds the frame).
  std::string pixels() {
    return call([&] {
      // A frame that changed nothing leaves the drawing buffer untouched, which the browser may
      // have emptied once shown: this one fills it.
      view_->scene().drawingBufferCleared();
      view_->draw();
      return canvas_.call<std::string>("toDataURL", std::string("image/png"));
    });
  }
  // Draws, then the drawn image's RGBA bytes, rows from the top.
  val readPixels() {
    return call([&] {
      view_->draw();
      const Image image = view_->scene().readScreen();
      val bytes = val::global("Uint8Array").new_(image.rgba.size());
      bytes.call<void>("set", val(emscripten::typed_memory_view(image.rgba.size(), image.rgba.data())));
      return bytes;
    });
  }
  std::string figures() const {
    const auto f = live().scene().figures();
    return Json{{"meshes", f.meshes},
                {"triangles", f.trianglesPerFrame},
                {"draws", f.drawsPerFrame},
                {"redrawn", f.redrawnShare},
                {"screen", f.screenShare}}
        .dump();
  }
  void dispose() { release(); }

 private:
  static EM_BOOL lost(int, const void*, void* self) {
    auto* view = static_cast<PageRoomView*>(self);
    // Set before the scene is told, and it keeps frame from drawing until restored clears it.
    view->lost_ = true;
    if (view->view_) view->view_->scene().contextLost();
    return EM_TRUE;  // lets the browser restore the context
  }
  static EM_BOOL restored(int, const void*, void* self) {
    auto* view = static_cast<PageRoomView*>(self);
    view->lost_ = false;
    if (!view->view_) return EM_TRUE;
    // The browser calls this at a time of its own, when another view's context may be the current
    // one, so the context is selected before the scene makes its GPU objects again.
    emscripten_webgl_make_context_current(view->context_);
    // No guarded call surrounds a browser callback, so a standard exception from the rebuilding is
    // written to the console instead of being thrown into the event loop.
    try {
      view->view_->scene().contextRestored();
    } catch (const std::exception& e) {
      val::global("console").call<void>("error", std::string(e.what()));
    }
    return EM_TRUE;
  }

  // Serves the const reads. It leaves the current context alone, and since it runs outside guarded
  // it raises the disposed error through throwToPage itself.
  const RoomView& live() const {
    if (!view_) throwToPage("the room view is disposed");
    return *view_;
  }
  // The common path of the commands: errors are turned into page errors, a disposed view is
  // refused before the body can dereference it, and this view's context is made current. The last
  // step is needed each time because GL calls go to whichever context is current, and a page may
  // hold several room views. The body's result passes through unchanged, void included.
  template <class F>
  auto call(F&& body) -> decltype(body()) {
    return guarded([&] {
      if (!view_) throw Error("the room view is disposed");
      emscripten_webgl_make_context_current(context_);
      return body();
    });
  }
  ImageSize baseSize() const { return view_->baseSize(); }
  void release() {
    // A zero handle means the work is already done, or that no context was made, so repeated calls
    // are harmless.
    if (!context_) return;
    // The callbacks go first, so that destroying the context cannot reach a view that is being
    // taken apart.
    emscripten_set_webglcontextlost_callback(selector_.c_str(), nullptr, false, nullptr);
    emscripten_set_webglcontextrestored_callback(selector_.c_str(), nullptr, false, nullptr);
    // Destroying the view deletes its GPU objects, which has to happen in the context that owns
    // them. That context is deselected and destroyed only after the view is gone.
    emscripten_webgl_make_context_current(context_);
    if (lost_ && view_) view_->scene().contextLost();  // nothing to delete in a dead context
    view_.reset();
    emscripten_webgl_make_context_current(0);
    emscripten_webgl_destroy_context(context_);
    context_ = 0;
  }

  val canvas_;
  val onSignal_, onError_, onClick_;
  std::string selector_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  bool lost_ = false;
  int frameId_ = 0;
  // Null after release, which is what frame, call and live test for.
  std::unique_ptr<RoomView> view_;
};

}  // namespace
}  // namespace nook::web

extern "C" EMSCRIPTEN_KEEPALIVE void nook_room_view_frame(int id, double t) {
  const auto& views = nook::web::framedViews();
  if (const auto it = views.find(id); it != views.end()) it->second->frame(t);
}

EMSCRIPTEN_BINDINGS(nook_room_view) {
  using namespace nook::web;
  emscripten::class_<PageRoomView>("RoomView")
      .constructor<const PageBundle&, const std::string&, val, const std::string&, val>()
      .function("frameCall", &PageRoomView::frameCall)
      .function("resize", &PageRoomView::resize)
      .function("env", &PageRoomView::env)
      .function("setLight", &PageRoomView::setLight)
      .function("setSwitch", &PageRoomView::setSwitch)
      .function("setEye", &PageRoomView::setEye)
      .function("eye", &PageRoomView::eye)
      .function("resetPlace", &PageRoomView::resetPlace)
      .function("look", &PageRoomView::look)
      .function("focus", &PageRoomView::focus)
      .function("unfocus", &PageRoomView::unfocus)
      .function("focused", &PageRoomView::focused)
      .function("walkTo", &PageRoomView::walkTo)
      .function("pointerDown", &PageRoomView::pointerDown)
      .function("pointerMove", &PageRoomView::pointerMove)
      .function("pointerUp", &PageRoomView::pointerUp)
      .function("pointerCancel", &PageRoomView::pointerCancel)
      .function("wheel", &PageRoomView::wheel)
      .function("keyDown", &PageRoomView::keyDown)
      .function("walkHome", &PageRoomView::walkHome)
      .function("watchHome", &PageRoomView::watchHome)
      .function("setOptics", &PageRoomView::setOptics)
      .function("setClock", &PageRoomView::setClock)
      .function("setSeason", &PageRoomView::setSeason)
      .function("season", &PageRoomView::season)
      .function("setWind", &PageRoomView::setWind)
      .function("wind", &PageRoomView::wind)
      .function("setWeather", &PageRoomView::setWeather)
      .function("weather", &PageRoomView::weather)
      .function("now", &PageRoomView::now)
      .function("calendar", &PageRoomView::calendar)
      .function("stage", &PageRoomView::stage)
      .function("pause", &PageRoomView::pause)
      .function("setTimeScale", &PageRoomView::setTimeScale)
      .function("timeScale", &PageRoomView::timeScale)
      .function("yaw", &PageRoomView::yaw)
      .function("pitch", &PageRoomView::pitch)
      .function("yawTarget", &PageRoomView::yawTarget)
      .function("pitchTarget", &PageRoomView::pitchTarget)
      .function("maxPitch", &PageRoomView::maxPitch)
      .function("screen", &PageRoomView::screen)
      .function("focal", &PageRoomView::focal)
      .function("advance", &PageRoomView::advance)
      .function("cat", &PageRoomView::cat)
      .function("placeCat", &PageRoomView::placeCat)
      .function("showCat", &PageRoomView::showCat)
      .function("resetCat", &PageRoomView::resetCat)
      .function("request", &PageRoomView::request)
      .function("advanceUntil", &PageRoomView::advanceUntil)
      .function("catStatus", &PageRoomView::catStatus)
      .function("locate", &PageRoomView::locate)
      .function("pointOf", &PageRoomView::pointOf)
      .function("pixels", &PageRoomView::pixels)
      .function("readPixels", &PageRoomView::readPixels)
      .function("figures", &PageRoomView::figures)
      .function("dispose", &PageRoomView::dispose);
}
