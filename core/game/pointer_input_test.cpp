// Input recognition as event sequences with their times against the commands they produce:
// taps and drags at the threshold, single and double taps, presses that leave a view or stop
// writing, mouse and touch drags, pinch and wheel zoom, and what a double tap resolves to.
#include "game/pointer_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

namespace nook {
namespace {

RoomDescription inputRoom() {
  const Lighting lighting{2.7, 42, 0.35, 0.2, 10, 0.05};
  return schema::validate(roomDescriptionSchema(lighting), parseJson(R"({
    "id": "t", "name": "T", "facing": 0, "camera": {"fov": 77, "center": [80, 56]}, "lights": {},
    "seats": {"armchair": {"approach": [30, 0], "seat": [50, 18], "yaw": 110, "pitch": 0, "height": 15,
                           "also": ["cushion"]},
              "chair": {"approach": [-17, 64], "seat": [-17, 76], "yaw": 0, "pitch": -20, "height": 8,
                        "write": {"target": "papers", "at": [-16, 86], "pitch": -8}}},
    "focus": {"picture": {"yaw": 0, "pitch": 0, "also": ["frame"]},
              "window-view": {"yaw": 0, "pitch": 0, "cover": true, "area": {"min": [-22, -14, 104], "max": [-9, 0, 104]}}},
    "objects": [{"id": "frame", "parts": [{"shape": "disc", "center": [0, 0], "y": 0, "inner": 0, "outer": 1,
                                           "face": {"layers": [{"color": "wood"}]}}]}]})"));
}

// Records every command as a line; the scene's answers are set by each case.
struct Recorder final : InputCommands {
  std::vector<std::string> log;
  bool held = false, active = false, writing = false, floor = true;
  std::optional<std::string> sat, picked;
  std::optional<double> hit, box;
  double yaw = 0, pitch = 0, zoom = 77;

  void note(const std::string& s) { log.push_back(s); }
  bool focusHeld() const override { return held; }
  bool focusActive() const override { return active || held; }
  void leaveFocus() override { note("leave"); }
  void startFocus(const std::string& key) override { note("focus " + key); }
  double yawTarget() const override { return yaw; }
  double pitchTarget() const override { return pitch; }
  void look(double y, double p) override { yaw = y, pitch = p; }
  void cancelWalk() override {}
  void walkTo(Vec2 p, const std::optional<std::string>& seat) override {
    std::ostringstream s;
    s << "walk " << p[0] << "," << p[1] << (seat ? " sit " + *seat : "");
    note(s.str());
  }
  std::optional<std::string> seated() const override { return sat; }
  bool writingActive() const override { return writing; }
  void startWriting() override { note("write"); }
  void stopWriting() override {
    if (writing) note("stop writing");
  }
  double fov() const override { return zoom; }
  void setZoom(double f) override { zoom = std::max(30.0, std::min(77.0, f)); }
  double turnPerWidth() const override { return 2; }
  std::optional<std::string> pick(double, double) override { return picked; }
  std::optional<Vec2> floorPoint(double x, double y) override {
    if (!floor) return std::nullopt;
    return Vec2{std::round(x * 100), std::round(y * 100)};
  }
  std::optional<double> hitDistance(double, double) override { return hit; }
  std::optional<double> boxDistance(double, double, const Box&) override { return box; }
  void signal(Json s) override { note(s["kind"].get<std::string>() + " " + s["target"].get<std::string>()); }
  void clicked(const std::string& target) override { note("clicked " + target); }
};

const CanvasRect kCanvas{0, 0, 200, 200};

struct Rig {
  RoomDescription room = inputRoom();
  Recorder r;
  PointerInput input{room, r};

  void tap(double x, double y, double t, PointerKind kind = PointerKind::mouse) {
    input.press(1, kind, x, y, t);
    input.release(1, x, y, kCanvas, t + 60);
  }
};

TEST(Input, TapsDragsAndDoubleTaps) {
  struct Case {
    const char* what;
    std::vector<std::string> expected;
    std::function<void(Rig&)> events;
  };
  const std::vector<Case> cases = {
      {"a press that moves exactly 4 px is a tap and walks after 320 ms", {"walk 4,0"},
       [](Rig& c) {
         c.input.press(1, PointerKind::mouse, 100, 100, 0);
         c.input.move(1, 104, 100, kCanvas);
         c.input.release(1, 104, 100, kCanvas, 50);
         c.input.tick(369);
         EXPECT_TRUE(c.r.log.empty());
         c.input.tick(370);
       }},
      {"at 4.1 px it is a drag, and cancels the pending tap", {},
       [](Rig& c) {
         c.tap(100, 100, 0);
         c.input.press(1, PointerKind::mouse, 100, 100, 100);
         c.input.move(1, 104.1, 100, kCanvas);
         c.input.release(1, 104.1, 100, kCanvas, 150);
         c.input.tick(1000);
       }},
      {"two taps 300 ms and 20 px apart are a double tap; the walk never happens",
       {"click armchair", "walk 30,0 sit armchair", "clicked armchair"},
       [](Rig& c) {
         c.r.picked = "armchair";
         c.tap(100, 100, 0);
         c.tap(120, 100, 240);  // released 300 ms after the first release
         c.input.tick(2000);
       }},
      {"30 px apart: the second tap replaces the first and walks 320 ms after it", {"walk 30,0"},
       [](Rig& c) {
         c.tap(100, 100, 0);
         c.tap(130, 100, 240);
         c.input.tick(619);
         EXPECT_TRUE(c.r.log.empty());
         c.input.tick(620);
       }},
      {"a press held past the first tap's 320 ms keeps its walk back; a drag then cancels it", {},
       [](Rig& c) {
         c.tap(100, 100, 0);
         c.input.press(1, PointerKind::mouse, 100, 100, 290);
         c.input.tick(400);
         EXPECT_TRUE(c.r.log.empty());
         c.input.move(1, 150, 100, kCanvas);
         c.input.release(1, 150, 100, kCanvas, 600);
         c.input.tick(2000);
       }},
      {"released unmoved, the held press is a tap of its own and walks from its release",
       {"walk 0,0"},
       [](Rig& c) {
         c.tap(100, 100, 0);
         c.input.press(1, PointerKind::mouse, 100, 100, 290);
         c.input.tick(500);
         c.input.release(1, 100, 100, kCanvas, 600);
         c.input.tick(919);
         EXPECT_TRUE(c.r.log.empty());
         c.input.tick(920);
         c.input.tick(2000);
       }},
      {"a cancelled press after a tap cancels its walk", {},
       [](Rig& c) {
         c.tap(100, 100, 0);
         c.input.press(1, PointerKind::touch, 100, 100, 200);
         c.input.cancel(1);
         c.input.tick(2000);
       }},
      {"a press during writing stops it and is no tap", {"stop writing"},
       [](Rig& c) {
         c.r.writing = true;
         c.tap(100, 100, 0);
         c.r.writing = false;
         c.input.tick(1000);
       }},
      {"with a view held a press only leaves it", {"leave"},
       [](Rig& c) {
         c.r.held = true;
         EXPECT_FALSE(c.input.press(1, PointerKind::mouse, 100, 100, 0));
         c.r.held = false;
         c.input.move(1, 150, 100, kCanvas);
         c.input.release(1, 150, 100, kCanvas, 60);
         c.input.tick(1000);
         EXPECT_EQ(c.r.yaw, 0);
       }},
      {"the wheel and a key leave an active view; the wheel then zooms no more", {"leave", "leave"},
       [](Rig& c) {
         c.r.active = true;
         c.input.wheel(-300);
         c.input.key();
         EXPECT_EQ(c.r.zoom, 77);
       }},
      {"a tap on no surface walks nowhere", {},
       [](Rig& c) {
         c.r.floor = false;
         c.tap(10, 10, 0);
         c.input.tick(1000);
       }},
  };
  for (const auto& c : cases) {
    Rig rig;
    c.events(rig);
    EXPECT_EQ(rig.r.log, c.expected) << c.what;
  }
}

TEST(Input, MouseAndTouchDragsTurnOppositeWaysAndTouchFurther) {
  Rig rig;
  auto& [room, r, input] = rig;
  EXPECT_TRUE(input.press(1, PointerKind::mouse, 100, 100, 0));
  input.move(1, 120, 110, kCanvas);
  // 20 px of a 200 px canvas at 2 rad per width.
  EXPECT_NEAR(r.yaw, -0.2, 1e-12);
  EXPECT_NEAR(r.pitch, -0.1, 1e-12);
  input.release(1, 120, 110, kCanvas, 100);
  r.yaw = r.pitch = 0;
  input.press(2, PointerKind::touch, 100, 100, 1000);
  input.move(2, 120, 100, kCanvas);
  EXPECT_NEAR(r.yaw, 0.28, 1e-12);
  input.cancel(2);
  EXPECT_FALSE(input.dragging());
}

TEST(Input, PinchAndWheelZoomWithinTheirBounds) {
  Rig rig;
  auto& [room, r, input] = rig;
  rig.tap(100, 100, 0);
  input.press(1, PointerKind::touch, 100, 100, 100);
  input.press(2, PointerKind::touch, 120, 100, 110);
  EXPECT_TRUE(input.pinching());
  EXPECT_FALSE(input.tapPending());  // a pinch cancels the pending tap
  input.move(2, 140, 100, kCanvas);   // twice the spread: half the field of view
  EXPECT_NEAR(r.zoom, 38.5, 1e-9);
  input.move(2, 200, 100, kCanvas);
  EXPECT_EQ(r.zoom, 30);
  input.move(2, 101, 100, kCanvas);  // pinching in never widens past the setting
  EXPECT_EQ(r.zoom, 77);
  input.release(2, 101, 100, kCanvas, 500);
  EXPECT_TRUE(input.pinching());
  input.release(1, 100, 100, kCanvas, 510);
  EXPECT_FALSE(input.pinching());
  input.tick(5000);
  EXPECT_TRUE(r.log.empty());  // neither release was a tap

  input.wheel(100);  // down widens, but not past the setting
  EXPECT_EQ(r.zoom, 77);
  input.wheel(-100);
  EXPECT_NEAR(r.zoom, 77 * std::exp(-0.15), 1e-9);
}

TEST(Input, WhatADoubleTapResolvesTo) {
  const RoomDescription room = inputRoom();
  struct Case {
    const char* what;
    std::optional<std::string> picked, seated;
    std::optional<double> hit, box;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a picture's frame leads to its view", "frame", {}, 50, {}, {"click frame", "focus picture", "clicked frame"}},
      {"the window glass, with nothing nearer than the area", {}, {}, {}, 80,
       {"click window-view", "focus window-view", "clicked window-view"}},
      {"an object in front of the area wins", "lamp", {}, 40, 80, {"click lamp", "clicked lamp"}},
      {"a seat's also walks to it to sit", "cushion", {}, 10, {}, {"click cushion", "walk 30,0 sit armchair", "clicked cushion"}},
      {"seated there already only clicks", "armchair", "armchair", 10, {}, {"click armchair", "clicked armchair"}},
      {"the papers from the writing seat start writing", "papers", "chair", 10, {}, {"click papers", "write"}},
      {"the papers from elsewhere are a click", "papers", {}, 10, {}, {"click papers", "clicked papers"}},
      {"the sky is nothing", {}, {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    Recorder rec;
    rec.picked = c.picked, rec.sat = c.seated, rec.hit = c.hit, rec.box = c.box;
    PointerInput in(room, rec);
    for (double t : {0.0, 200.0}) {
      in.press(1, PointerKind::mouse, 50, 50, t);
      in.release(1, 50, 50, kCanvas, t + 50);
    }
    EXPECT_EQ(rec.log, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace nook
