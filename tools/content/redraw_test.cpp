// The shipped room's frames, headless: the shadow maps and the colour table are redrawn only on
// the events that call for them (a day stage, a weather or season change, a moved door, the sun
// moving on), never as a matter of course each frame, with the live weather of the world; and a
// frame that draws the G-buffer again only around what changed gives the pixels of one drawn
// whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "content/palette.hpp"
#include "game/room_view.hpp"
#include "generate.hpp"
#include "render/headless_gl.hpp"

namespace nook::content {
namespace {
namespace fs = std::filesystem;

std::shared_ptr<LoadedBundle> shippedBundle() {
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
  const auto& cat = tree.at("cat.json");
  b->cat = schema::validate(catDescriptionSchema(), parseJson(std::string(cat.begin(), cat.end())));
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

// With the clock held and nothing moving in view, a frame draws nothing, on the G-buffer or on
// the screen, and keeps its picture; a lamp switched changes the colour table, which every pixel
// of the screen reads.
TEST_F(Redraws, AFrameThatChangesNothingDrawsNothing) {
  Scene& scene = view.scene();
  for (int i = 0; i < 3; ++i) view.frame(t += 1000.0 / 60);
  const Image still = scene.readScreen();
  for (int i = 0; i < 3; ++i) {
    view.frame(t += 1000.0 / 60);
    EXPECT_EQ(scene.figures().redrawnShare, 0) << "frame " << i;
    EXPECT_EQ(scene.figures().screenShare, 0) << "frame " << i;
    EXPECT_FALSE(scene.figures().screenChanged) << "frame " << i;
  }
  EXPECT_EQ(scene.readScreen().rgba, still.rgba);
  view.setLight("desk", false);
  view.frame(t += 1000.0 / 60);
  EXPECT_EQ(scene.figures().screenShare, 1);
  EXPECT_TRUE(scene.figures().screenChanged);
  EXPECT_NE(scene.readScreen().rgba, still.rgba);
  view.frame(t += 1000.0 / 60);
  EXPECT_EQ(scene.figures().screenShare, 0);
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

// A lamp switched changes the colour table and the lamps, never the sun's shadows; thinning the
// leaves, which let the sun through, draws the sun map again once, but only while the sun gives
// light: before dawn no map is held or drawn.
TEST_F(Redraws, TheSunMapOnlyWhenWhatCastsItChanged) {
  const auto after = [&](const std::function<void()>& change) {
    const RedrawCounts before = view.scene().redraws();
    change();
    view.frame(t += 1000.0 / 60);
    const RedrawCounts& now = view.scene().redraws();
    return RedrawCounts{now.lampMaps - before.lampMaps, now.sunMaps - before.sunMaps,
                        now.colourTables - before.colourTables};
  };
  RedrawCounts r = after([&] { view.setLight("desk", false); });
  EXPECT_EQ(r.sunMaps, 0u);
  EXPECT_EQ(r.colourTables, 1u) << "the dark night";
  r = after([&] { view.setSeason("winter"); });
  EXPECT_EQ(r.sunMaps, 0u) << "the sun is down";
  r = after([&] { view.setClock(now + 6 * 3600 * 1000); });
  EXPECT_EQ(r.sunMaps, 1u) << "the morning sun";
  r = after([&] { view.setSeason("summer"); });
  EXPECT_EQ(r.sunMaps, 1u);
  r = after([&] { view.setSeason("summer"); });
  EXPECT_EQ(r.sunMaps, 0u);
}

// Settings applied one after another, as a start applies them, the sun moved by one and the
// leaves thinned by another: nothing is drawn until the next frame, which draws the sun map once.
TEST_F(Redraws, SettingsInARowDrawTheSunMapOnceWithTheNextFrame) {
  const RedrawCounts before = view.scene().redraws();
  view.setClock(now + 6 * 3600 * 1000);
  view.setSeason("winter");
  view.setLight("desk", false);
  EXPECT_EQ(view.scene().redraws().sunMaps, before.sunMaps);
  view.frame(t += 1000.0 / 60);
  EXPECT_EQ(view.scene().redraws().sunMaps, before.sunMaps + 1);
}

// The door swings in the morning: the shadows are drawn again once, when it has stopped.
TEST_F(Redraws, LampMapsOnceAfterTheDoorMoved) {
  view.setClock(now + 6 * 3600 * 1000);
  view.frame(t += 1000.0 / 60);
  view.setSwitch("door", true);
  int events = 0;
  const RedrawCounts r = run(100, 1000.0 / 60, events);
  EXPECT_EQ(r.lampMaps, 1u);
  EXPECT_GE(r.sunMaps, 1u);
  EXPECT_LE(r.sunMaps, 1u + events);
  EXPECT_LE(r.colourTables, std::size_t(events));
}

// Facing the window, the cat waking and going up to the desk: each frame, as drawn, against the
// same frame drawn whole. First with the clock held and only the wind moving the trees beyond
// the window; then leaves falling in still air; then rain with the clock running while a lamp is
// switched, the cat is hidden and shown and the view turns (which draw whole frames between the
// kept ones); then the door swinging open in view.
// Frames are 50 ms apart, the longest step, so that what moves leaves its last place behind.
struct KeptPixels : ::testing::Test {
  HeadlessGl gl;
  Millis now = 1728907200000;  // 2024-10-14T12:00:00Z
  std::shared_ptr<LoadedBundle> bundle = [] {
    auto b = shippedBundle();
    b->game.startRoom = "nook";  // the cat's room
    return b;
  }();
  RoomView view{bundle, "nook", Environment{DayStage::day, {{"desk", true}}, std::nullopt},
                RoomViewHost{[](const Json&) {}, [](const std::string&) {}, [this] { return now; }}, true};
  double t = 0;
  int unchanged = 0;  // frames that drew on the screen and changed none of its pixels

  // Draws `frames` frames, calling `during` before each; returns how many kept pixels.
  int compare(int frames, const std::function<void(int)>& during = [](int) {}) {
    Scene& scene = view.scene();
    int kept = 0;
    for (int i = 0; i < frames; ++i) {
      during(i);
      now += 50;
      const std::size_t whole = scene.redraws().wholeFrames;
      view.frame(t += 50);
      kept += scene.redraws().wholeFrames == whole;
      unchanged += scene.figures().screenShare > 0 && !scene.figures().screenChanged;
      const Image drawn = scene.readScreen();
      scene.redrawWhole();
      scene.render();
      const Image again = scene.readScreen();
      std::size_t differ = 0;
      for (std::size_t p = 0; p < drawn.rgba.size(); p += 4)
        differ += !std::equal(&drawn.rgba[p], &drawn.rgba[p] + 4, &again.rgba[p]);
      EXPECT_EQ(differ, 0u) << "pixels of frame " << i << " that differ from the frame drawn whole";
      if (differ) break;
    }
    return kept;
  }
};

TEST_F(KeptPixels, FramesDrawnAroundWhatChangedEqualFramesDrawnWhole) {
  ASSERT_NE(view.cat(), nullptr);
  view.resize(160, 144);
  view.setClock(now);
  view.setSeason("summer");
  view.setWeather(WeatherRecord{});
  view.setWind(Wind{8, 40});
  view.resetCat(3);
  view.advanceUntil("routine", Json::object(), 120);
  view.request("desk");
  EXPECT_GT(compare(80), 60) << "kept frames with the wind";

  view.setSeason("autumn");
  view.setWind(Wind{0, 0});
  EXPECT_GT(compare(60), 50) << "kept frames with leaves falling";
  EXPECT_FALSE(view.scene().particles().leaves().empty());

  view.setClock(std::nullopt);
  WeatherRecord rain;
  rain.cover = 0.7;
  rain.clouds = CloudKind::cumulus;
  rain.precip = Precip::rain;
  rain.intensity = 0.6;
  rain.wind = {6, 40};
  view.setWeather(rain);
  const int kept = compare(100, [&](int i) {
    if (i == 10) view.setLight("desk", false);
    if (i == 20) view.showCat(false);
    if (i == 25) view.showCat(true);
    if (i == 70) view.look(0.3, 0);
  });
  EXPECT_GT(kept, 40) << "kept frames in the rain";

  // Facing the door as it swings open.
  view.setPose(Pose{{0, 10}, 0, kPi, 0});
  EXPECT_GT(compare(40, [&](int i) {
              if (i == 5) view.setSwitch("door", true);
            }),
            20)
      << "kept frames while the door swings";
  EXPECT_GT(unchanged, 0) << "frames whose drawing changed nothing on the screen";
}

}  // namespace
}  // namespace nook::content
