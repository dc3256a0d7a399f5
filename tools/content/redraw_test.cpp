// The shipped room's frames, headless: the shadow maps and the colour table are redrawn only on
// the events that call for them (a day stage, a weather or season change, a moved door, the sun
// moving on), never as a matter of course each frame, with the live weather of the world.
#include <gtest/gtest.h>

#include <filesystem>

#include "content/palette.hpp"
#include "game/room_view.hpp"
#include "generate.hpp"
#include "render/headless_gl.hpp"

namespace nook::content {
namespace {
namespace fs = std::filesystem;

std::shared_ptr<const LoadedBundle> shippedBundle() {
  const fs::path dir = fs::path(NOOK_SOURCE_DIR) / "content";
  const Generated generated = generate(dir);
  const auto tree = bundleTree(dir, generated);
  auto b = std::make_shared<LoadedBundle>();
  b->game.resolution = {160, 144};
  b->palette = schema::validate(paletteSchema(), parseJson(std::string(tree.at("palette.json").begin(), tree.at("palette.json").end())));
  b->world = schema::validate(worldDescriptionSchema(), generated.world);
  b->rooms.push("nook", schema::validate(roomDescriptionSchema(b->palette.lighting), generated.room));
  for (const auto& [path, bytes] : tree)
    if (path.starts_with("textures/")) b->textures.emplace(path, decodePng(bytes));
  return b;
}

struct Redraws : ::testing::Test {
  HeadlessGl gl;
  Millis now = 1718931600000;  // 2024-06-21T01:00:00Z, before dawn
  std::vector<Json> signals;
  RoomView view{shippedBundle(), "nook", Environment{DayStage::night, {{"desk", true}}, std::nullopt},
                RoomViewHost{[this](const Json& s) { signals.push_back(s); }, [](const std::string&) {},
                             [this] { return now; }},
                true};
  double t = 0;

  // Runs `frames` frames, the real time moving `stepMs` a frame; returns the redraws they did
  // and counts the signals of the events that may redraw.
  RedrawCounts run(int frames, double stepMs, int& events) {
    const RedrawCounts before = view.scene().redraws();
    signals.clear();
    for (int i = 0; i < frames; ++i) {
      now += Millis(stepMs);
      view.frame(t += 1000.0 / 60);
    }
    events = 0;
    for (const auto& s : signals) {
      const std::string kind = s["kind"].get<std::string>();
      events += kind == "env" || kind == "weather" || kind == "season";
    }
    const RedrawCounts& after = view.scene().redraws();
    return {after.lampMaps - before.lampMaps, after.sunMaps - before.sunMaps, after.colourTables - before.colourTables};
  }

  void SetUp() override {
    view.resize(160, 144);
    // Facing the door: the window and the world behind it are out of view, which spares the
    // frames most of their drawing and changes nothing of what is redrawn when.
    view.setPose(Pose{{0, 10}, 0, kPi, 0});
    view.frame(t);
  }
};

// Ten seconds at the real pace: the sun moves less than a redraw's step, nothing else happens.
TEST_F(Redraws, NoneAtRest) {
  int events = 0;
  const RedrawCounts r = run(600, 1000.0 / 60, events);
  EXPECT_EQ(r.lampMaps, 0u);
  EXPECT_LE(r.sunMaps, std::size_t(events));
  EXPECT_LE(r.colourTables, std::size_t(events));
}

// Six hours, twelve minutes a frame, through dawn into the morning: the colour table follows the
// day stages and the weather, the sun map the sun, the lamp maps nothing.
TEST_F(Redraws, ColourTableAndSunMapFollowTheDay) {
  int events = 0;
  const RedrawCounts r = run(30, 720000, events);
  EXPECT_EQ(r.lampMaps, 0u);
  EXPECT_GT(r.colourTables, 0u);
  EXPECT_LE(r.colourTables, std::size_t(events));
  EXPECT_GT(r.sunMaps, 0u);
}

// The door swings: the shadows are drawn again once, when it has stopped.
TEST_F(Redraws, LampMapsOnceAfterTheDoorMoved) {
  view.setSwitch("door", true);
  int events = 0;
  const RedrawCounts r = run(100, 1000.0 / 60, events);
  EXPECT_EQ(r.lampMaps, 1u);
  EXPECT_GE(r.sunMaps, 1u);
  EXPECT_LE(r.sunMaps, 1u + events);
  EXPECT_LE(r.colourTables, std::size_t(events));
}

}  // namespace
}  // namespace nook::content
