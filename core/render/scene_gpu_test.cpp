// The scene drawn headless (EGL on Mesa) and checked pixel by pixel: every pixel is a colour of
// the table, and the light levels, blobs of darkness, fog, windows, lamp shadows and picking come
// out exactly where the lighting and the palette pass put them.
#include "render/scene.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "render/gpu_test_suite.hpp"

namespace nook {
namespace {

int threshold(int x, int y) { return kBayer[(y % 4) * 4 + (x % 4)]; }

// A small palette whose four tints give four clearly different colours and whose stages share
// one ambient light, so a test sets the stored light value exactly.
Palette testPalette(double ambient) {
  Palette p;
  p.bases = {{"wall", "#808080", false, false}, {"lamp", "#ffd47c", true, false}, {"gap", "#201010", false, false},
             {"fog", "#c4c8d0", true, true},    {"litWindow", "#e8b850", true, false}, {"glass", "#36424e", true, false},
             {"floor", "#a07040", false, false}, {"box", "#4060a0", false, false}};
  for (std::size_t i = 0; i < p.bases.size(); ++i) p.index.emplace(p.bases[i].name, i);
  for (auto& t : p.times) {
    t.ambient = ambient;
    t.outdoor = {1, 1, 1};
    t.tints = {Vec3{0.25, 0.25, 0.25}, Vec3{0.5, 0.5, 0.5}, Vec3{0.75, 0.75, 0.75}, Vec3{1, 1, 1}};
  }
  p.lighting = {2.7, 42, 0.35, 0.2, 10, 0.05};
  p.defaultTime = DayStage::day;
  return p;
}

std::string quad(const std::string& colour, double z, double half, const std::string& extra = "") {
  return R"({"shape":"quad","origin":[)" + std::to_string(-half) + "," + std::to_string(-half) + "," +
         std::to_string(z) + R"(],"u":[)" + std::to_string(2 * half) + R"(,0,0],"v":[0,)" + std::to_string(2 * half) +
         R"(,0],"face":{"layers":[{")" + (colour.find('/') == std::string::npos ? "color" : "texture") + R"(":")" +
         colour + R"("}]})" + extra + "}";
}

std::string wall(const std::string& colour, double z, double half) {
  return R"({"id":"room","parts":[)" + quad(colour, z, half) + "]}";
}

struct Rig {
  Palette palette;
  RoomDescription room;
  std::map<std::string, Image> textures;
  std::unique_ptr<Scene> scene;

  Rig(double ambient, const std::string& objects, const std::string& more = "",
      std::map<std::string, Image> images = {})
      : palette(testPalette(ambient)), textures(std::move(images)) {
    const std::string text = R"({"id":"test","name":"Test","facing":180,
      "camera":{"fov":77.31961650818019,"center":[80,72]},"lights":{)" + more + R"(},"objects":[)" + objects + "]}";
    room = schema::validate(roomDescriptionSchema(palette.lighting), parseJson(text));
    scene = std::make_unique<Scene>(ImageSize{160, 144}, room, palette, textures, true);
    scene->setOptics(room.camera.fov, false);
    scene->setView(Pose{{0, 0}, 0, 0, 0});
  }
  Environment env(DayStage stage = DayStage::day, schema::OrderedMap<bool> lights = {}) const {
    return Environment{stage, std::move(lights), std::nullopt};
  }
  Image draw() {
    scene->render();
    return scene->readScreen();
  }
  // (index, level) of every pixel, rows from the top; fails on a colour the table lacks.
  std::vector<std::pair<int, int>> classify(const Image& image, DayStage stage = DayStage::day, double row0 = 1,
                                            const ColourOverrides& overrides = {}) const {
    const auto table = buildColourTable(palette, stage, overrides, row0);
    std::map<std::array<int, 3>, std::pair<int, int>> colours;
    const int n = int(palette.bases.size());
    for (int k = 3; k >= 0; --k)
      for (int i = n - 1; i >= 0; --i) {
        const auto* c = &table[(k * n + i) * 4];
        colours[{c[0], c[1], c[2]}] = {i, k};
      }
    std::vector<std::pair<int, int>> out;
    for (std::size_t p = 0; p < image.rgba.size(); p += 4) {
      auto it = colours.find({image.rgba[p], image.rgba[p + 1], image.rgba[p + 2]});
      EXPECT_NE(it, colours.end()) << "pixel " << p / 4 << " is not a colour of the table";
      out.push_back(it == colours.end() ? std::pair{-1, -1} : it->second);
    }
    return out;
  }
};

class SceneGpu : public GpuTestSuite {};

TEST_F(SceneGpu, StoredLightOf96TurnsNineOfSixteenPixelsToLevelTwo) {
  Rig rig(96.0 / 255 * 4, wall("wall", 50, 80));
  rig.scene->setEnv(rig.env());
  const auto pixels = rig.classify(rig.draw());
  for (int y = 0; y < 144; ++y)
    for (int x = 0; x < 160; ++x) {
      const auto [index, level] = pixels[y * 160 + x];
      ASSERT_EQ(index, 0);
      ASSERT_EQ(level, threshold(x, y) < 9 ? 2 : 1) << x << "," << y;
    }
}

TEST_F(SceneGpu, LevelsOutsideTheSeamArePure) {
  struct Case {
    double light;
    int level;
  };
  for (const auto& c : {Case{1.475, 1}, Case{1.53, 2}, Case{2.53, 3}, Case{3.9, 3}, Case{0.45, 0}, Case{0.75, 1}}) {
    Rig rig(c.light, wall("wall", 50, 80));
    rig.scene->setEnv(rig.env());
    for (const auto& [index, level] : rig.classify(rig.draw())) ASSERT_EQ(level, c.level) << c.light;
  }
}

TEST_F(SceneGpu, EmissiveBasesShowOneColourAtEveryLightButTakeTheDarkness) {
  for (double light : {0.8, 1.5, 2.2, 3.5}) {
    Rig rig(light, wall("lamp", 50, 80));
    rig.scene->setEnv(rig.env());
    const auto image = rig.draw();
    for (std::size_t p = 0; p < image.rgba.size(); p += 4)
      ASSERT_EQ((std::array<int, 3>{image.rgba[p], image.rgba[p + 1], image.rgba[p + 2]}), parseHex("#ffd47c"));
  }
  Rig dark(0, wall("lamp", 50, 80));
  dark.scene->setEnv(dark.env());
  for (const auto& [index, level] : dark.classify(dark.draw())) ASSERT_EQ(index, 2);  // gap on every pixel
}

TEST_F(SceneGpu, FogCoversWhatLiesFarAndNeverTheRoom) {
  WeatherRecord fog;
  fog.fog = 1;
  Rig far(1, wall("wall", 1200, 1500));
  far.scene->setWeather(fog, far.env());
  for (const auto& [index, level] : far.classify(far.draw())) ASSERT_EQ(index, 3);
  Rig near(1, wall("wall", 50, 80));
  near.scene->setWeather(fog, near.env());
  for (const auto& [index, level] : near.classify(near.draw())) ASSERT_EQ(index, 0);
}

TEST_F(SceneGpu, WindowRule) {
  // Left half: the lit-window colour with green 0, always lit. Right half: window 7. Bottom row
  // of texels: a wall texel with green 7, which the rule leaves alone.
  Image texture{2, 2, {4, 0, 0, 255, 4, 7, 0, 255, 0, 7, 0, 255, 0, 7, 0, 255}};
  Rig rig(1.6, wall("textures/w.png", 50, 80), "", {{"textures/w.png", texture}});
  rig.scene->setEnv(rig.env());
  std::set<int> seen;
  for (int minute = 0; minute < 2400; minute += 30) {
    rig.scene->tickClock(std::int64_t(minute) * 60000, 18);  // an evening share of 0.6
    const auto pixels = rig.classify(rig.draw());
    const int right = pixels[10 * 160 + 150].first;
    for (int y = 0; y < 144; ++y)
      for (int x = 0; x < 160; ++x) {
        const int index = pixels[y * 160 + x].first;
        // The texel rows meet at the screen's middle row, the columns at its middle column.
        if (y > 73) ASSERT_EQ(index, 0);
        else if (y < 70 && x < 78) ASSERT_EQ(index, 4);
        else if (y < 70 && x > 82) ASSERT_EQ(index, right);
      }
    ASSERT_TRUE(right == 4 || right == 5);
    seen.insert(right);
  }
  EXPECT_EQ(seen.size(), 2u) << "window 7 is sometimes lit and sometimes glass";
}

// A frame that keeps the last frame's pixels where nothing changed still follows the window
// clock: on a house of the world seen through the room's opening as on the room's own wall.
TEST_F(SceneGpu, KeptFramesFollowTheWindowClock) {
  Image texture{2, 2, {4, 7, 0, 255, 4, 9, 0, 255, 4, 11, 0, 255, 4, 13, 0, 255}};
  const Palette palette = testPalette(1.6);
  for (const bool inWorld : {true, false}) {
    SCOPED_TRACE(inWorld ? "a house outside" : "the room's wall");
    const std::string wallColour = inWorld ? "wall" : "textures/w.png";
    const auto room = schema::validate(roomDescriptionSchema(palette.lighting), parseJson(R"({"id":"t","name":"T",
        "facing":0,"camera":{"fov":77.31961650818019,"center":[80,72]},"lights":{},"objects":[{"id":"room","parts":[)" +
        quad(wallColour, 50, 80, R"(,"holes":[[0.4,0.4,0.6,0.6]])") + "]}]}"));
    WorldDescription world;
    world.objects.push_back(schema::validate(roomObjectSchema(), parseJson(R"({"id":"house","parts":[
        {"shape":"quad","origin":[100,-100,-60],"u":[-200,0,0],"v":[0,200,0],
         "face":{"layers":[{"texture":"textures/w.png"}]}}]})")));
    Scene scene(ImageSize{160, 144}, room, palette, {{"textures/w.png", texture}}, true, &world);
    scene.setOptics(room.camera.fov, false);
    scene.setView(Pose{{0, 0}, 0, 0, 0});
    scene.setEnv(Environment{DayStage::day, {}, std::nullopt});
    std::set<std::vector<std::uint8_t>> seen;
    const std::size_t whole = scene.redraws().wholeFrames;
    for (int minute = 0; minute < 1200; minute += 30) {
      scene.tickClock(std::int64_t(minute) * 60000, 18);
      scene.render();
      const Image kept = scene.readScreen();
      scene.redrawWhole();
      scene.render();
      ASSERT_EQ(kept.rgba, scene.readScreen().rgba) << "minute " << minute;
      seen.insert(kept.rgba);
      scene.render();  // kept again, after the whole frame
    }
    EXPECT_GT(seen.size(), 2u) << "the windows light and go dark";
    // Through the opening only the opening is drawn again; the wall itself is most of the image.
    EXPECT_EQ(scene.redraws().wholeFrames - whole, inWorld ? 1u + 40u : 80u);
    // A tick that turns no window draws nothing again, not even the opening.
    const std::int64_t later = 1200 * std::int64_t(60000) + 1000;
    ASSERT_EQ(windowLights(1200, 0.6f), windowLights(float(later) / 60000, 0.6f));
    scene.tickClock(1200 * std::int64_t(60000), 18);
    scene.render();
    const std::size_t before = scene.redraws().wholeFrames;
    scene.tickClock(later, 18);
    scene.render();
    EXPECT_EQ(scene.redraws().wholeFrames, before);
    EXPECT_EQ(scene.figures().redrawnShare, 0.0);
  }
}

TEST_F(SceneGpu, ALampCastsAShadow) {
  const std::string floor = R"({"shape":"quad","origin":[-100,44,0],"u":[200,0,0],"v":[0,0,200],
      "face":{"layers":[{"color":"floor"}]}})";
  const std::string lamp = R"("bulb":{"position":[0,0,60],"switch":"bulb","power":2,"reach":60})";
  auto boxWith = [](const char* shadow) {
    return std::string(R"({"id":"box","parts":[{"shape":"rounded","center":[0,24,60],"size":[12,2,12],"radius":0,
        "shadow":")") + shadow + R"(","face":{"layers":[{"color":"box"}]}}]})";
  };
  auto draw = [&](const char* shadow) {
    Rig rig(0.8, R"({"id":"floor","parts":[)" + floor + "]}," + boxWith(shadow), lamp);
    rig.scene->setView(Pose{{0, 0}, 0, 0, -radians(45)});
    rig.scene->setEnv(rig.env(DayStage::day, {{"bulb", true}}));
    return rig.classify(rig.draw());
  };
  const auto lit = draw("none"), shadowed = draw("both");
  int darker = 0;
  for (std::size_t i = 0; i < lit.size(); ++i) {
    if (lit[i].first != 6) continue;
    ASSERT_LE(shadowed[i].second, lit[i].second);
    if (shadowed[i].first == 6 && shadowed[i].second < lit[i].second) ++darker;
  }
  EXPECT_GT(darker, 50) << "floor pixels under the box are darker";
}

// Only a lit lamp holds a shadow map: one switched on later draws its map then, and the room
// looks as it does when the lamp was on from the start; switched off again, as it never was.
TEST_F(SceneGpu, ALampSwitchedOnLaterCastsTheSameShadow) {
  const std::string objects = R"({"id":"floor","parts":[{"shape":"quad","origin":[-100,44,0],"u":[200,0,0],
      "v":[0,0,200],"face":{"layers":[{"color":"floor"}]}}]},{"id":"box","parts":[{"shape":"rounded",
      "center":[0,24,60],"size":[12,2,12],"radius":0,"shadow":"both","face":{"layers":[{"color":"box"}]}}]})";
  const std::string lamps = R"("bulb":{"position":[0,0,60],"switch":"bulb","power":2,"reach":60},
      "spare":{"position":[30,0,40],"switch":"spare","power":2,"reach":60})";
  auto drawn = [&](std::vector<schema::OrderedMap<bool>> steps) {
    Rig rig(0.8, objects, lamps);
    rig.scene->setView(Pose{{0, 0}, 0, 0, -radians(45)});
    for (auto& lights : steps) rig.scene->setEnv(rig.env(DayStage::day, std::move(lights)));
    return rig.draw().rgba;
  };
  const auto on = drawn({{{"bulb", true}}}), off = drawn({{{"bulb", false}}});
  ASSERT_NE(on, off);
  EXPECT_EQ(drawn({{{"bulb", false}}, {{"bulb", true}}}), on);
  EXPECT_EQ(drawn({{{"bulb", true}, {"spare", true}}, {{"bulb", true}}}), on);
  EXPECT_EQ(drawn({{{"bulb", true}}, {{"bulb", false}}}), off);
}

TEST_F(SceneGpu, LeavesThinnedByTheSeasonCastNoSunShadow) {
  Palette palette = testPalette(0.8);
  for (auto& t : palette.times) t.sun.power = 2;
  auto draw = [&](const char* shadow, double density) {
    const std::string text = std::string(R"({"id":"t","name":"T","facing":180,
      "camera":{"fov":77.31961650818019,"center":[80,72]},"lights":{},"objects":[
      {"id":"floor","parts":[{"shape":"quad","origin":[-100,44,0],"u":[200,0,0],"v":[0,0,200],
                              "face":{"layers":[{"color":"floor"}]}}]},
      {"id":"crown","parts":[{"shape":"ellipsoids","items":[{"center":[0,24,60],"radii":[10,3,10]}],
                              "foliage":true,"shadow":")") + shadow + R"(","face":{"layers":[{"color":"box"}]}}]}]})";
    const auto room = schema::validate(roomDescriptionSchema(palette.lighting), parseJson(text));
    Scene scene(ImageSize{160, 144}, room, palette, {}, true);
    scene.setOptics(room.camera.fov, false);
    scene.setView(Pose{{0, 0}, 0, 0, -radians(45)});
    SkyState sky;
    sky.stage = DayStage::day;
    sky.sun.altitude = 70;
    sky.sun.dir = normalize(Vec3{0.3, -1, 0.2});
    const Environment env{DayStage::day, {}, std::nullopt};
    scene.setSky(sky);
    scene.setEnv(env);
    scene.render();
    // The season comes after the sun map was drawn: the map must follow it.
    Season season;
    season.density = density;
    scene.setSeason(&season, env);
    scene.render();
    return scene.readScreen().rgba;
  };
  const auto open = draw("none", 0);
  EXPECT_EQ(draw("sun", 0), open) << "bare branches let the sun through";
  EXPECT_NE(draw("sun", 1), draw("none", 1)) << "a full crown shades the floor";
}

TEST_F(SceneGpu, DarkNightScalesTheDarkestRowAndLowersTheDarkness) {
  const std::string lamp = R"("far":{"position":[0,0,-4000],"switch":"x","power":0.0001,"reach":1})";
  Rig rig(0.5, wall("wall", 50, 80), lamp);
  rig.scene->setEnv(rig.env(DayStage::night, {{"far", false}}));
  // Ambient 0.2: level 0 everywhere, in the darkest row scaled by 0.65, and no gap above 0.075.
  for (const auto& [index, level] : rig.classify(rig.draw(), DayStage::night, 0.65))
    ASSERT_EQ(std::pair(index, level), std::pair(0, 0));
  // A light on restores the stage's ambient (0.5) and the threshold of 0.7: gap on 5 of 16.
  rig.scene->setEnv(rig.env(DayStage::night, {{"far", true}}));
  const auto pixels = rig.classify(rig.draw(), DayStage::night, 1);
  for (int y = 0; y < 144; ++y)
    for (int x = 0; x < 160; ++x) ASSERT_EQ(pixels[y * 160 + x].first, threshold(x, y) < 5 ? 2 : 0) << x << "," << y;
}

TEST_F(SceneGpu, PickingAndLocate) {
  const std::string objects = R"({"id":"room","parts":[)" + quad("wall", 50, 80) + R"(]},
      {"id":"box","parts":[{"shape":"rounded","center":[0,0,30],"size":[10,10,2],"radius":0,"face":{"layers":[{"color":"box"}]}}]},
      {"id":"hidden","parts":[{"shape":"rounded","center":[0,0,70],"size":[10,10,2],"radius":0,"face":{"layers":[{"color":"box"}]}}]})";
  Rig rig(1, objects);
  rig.scene->setEnv(rig.env());
  // The principal point sits at [80, 72] of 160 × 144: the screen centre.
  EXPECT_EQ(rig.scene->pick(0, 0), "box");
  EXPECT_NEAR(*rig.scene->hitDistance(0, 0), 29, 1e-6);
  EXPECT_EQ(rig.scene->pick(0.8, 0.8), "room");
  EXPECT_EQ(rig.scene->pick(0, 0.99), "room");
  const auto point = rig.scene->pointAt(0.5, 0);
  ASSERT_TRUE(point);
  EXPECT_NEAR((*point)[1], 50, 1e-6);
  EXPECT_NEAR(*rig.scene->boxDistance(0, 0, {-1, -1, 10}, {1, 1, 12}), 10, 1e-9);
  EXPECT_FALSE(rig.scene->boxDistance(0.9, 0, {-1, -1, 10}, {1, 1, 12}));
  const auto centre = rig.scene->locate("box");
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->x, 0, 0.05);
  EXPECT_NEAR(centre->y, 0, 0.05);
  EXPECT_FALSE(rig.scene->locate("hidden"));
  EXPECT_FALSE(rig.scene->locate("nothing"));
  // A turn moves the box out of the ray.
  rig.scene->turnObjects({"box"}, {0, 0, 50}, {0, -1, 0}, kPi / 2);
  EXPECT_EQ(rig.scene->pick(0, 0), "room");
}

TEST_F(SceneGpu, WorldObjectsStandUnderTheHeadingAndAreNotPicked) {
  // A north-facing room: the world's south (+z) lies behind the view, its north (−z) ahead.
  const Palette palette = testPalette(1);
  const auto room = schema::validate(roomDescriptionSchema(palette.lighting), parseJson(R"({"id":"t","name":"T",
      "facing":0,"camera":{"fov":77.31961650818019,"center":[80,72]},"lights":{},
      "objects":[{"id":"room","parts":[{"shape":"disc","center":[0,0],"y":500,"inner":0,"outer":1,
                                         "face":{"layers":[{"color":"wall"}]}}]}]})"));
  WorldDescription world;
  world.objects.push_back(schema::validate(roomObjectSchema(), parseJson(R"({"id":"house","parts":[
      {"shape":"quad","origin":[100,-100,-60],"u":[-200,0,0],"v":[0,200,0],"face":{"layers":[{"color":"box"}]}}]})")));
  Scene scene(ImageSize{160, 144}, room, palette, {}, true, &world);
  scene.setOptics(room.camera.fov, false);
  scene.setView(Pose{{0, 0}, 0, 0, 0});
  scene.setEnv(Environment{DayStage::day, {}, std::nullopt});
  scene.render();
  const Image image = scene.readScreen();
  // The house (base 7) at ambient 1 shows level 1 of its colour at the centre of the view.
  const auto table = buildColourTable(palette, DayStage::day, {}, 1);
  const std::uint8_t* expected = &table[(1 * palette.bases.size() + 7) * 4];
  const std::uint8_t* centre = &image.rgba[(72 * 160 + 80) * 4];
  EXPECT_TRUE(std::equal(expected, expected + 4, centre)) << "the house fills the view";
  EXPECT_FALSE(scene.pick(0, 0)) << "the world group is never picked";
  EXPECT_TRUE(scene.locate("house"));
}

// An ellipsoid part is drawn without the half that faces away, which never shows from outside;
// from inside it (the viewer walked into a bush) that half is all there is, and it must show.
TEST_F(SceneGpu, AnEllipsoidPartShowsFromOutsideAndFromInside) {
  Rig rig(1.6, R"({"id":"room","parts":[)" + quad("wall", 60, 200) +
                   R"(,{"shape":"ellipsoids","items":[{"center":[0,0,30],"radii":[12,12,12]}],
                        "face":{"layers":[{"color":"box"}]}}]})");
  rig.scene->setEnv(rig.env());
  auto count = [&](int index) {
    int n = 0;
    for (const auto& [i, level] : rig.classify(rig.draw())) n += i == index;
    return n;
  };
  const int outside = count(7);
  EXPECT_GT(outside, 1000);
  EXPECT_LT(outside, 160 * 144 / 2);
  rig.scene->setView(Pose{{0, 30}, 0, 0, 0});
  EXPECT_EQ(count(7), 160 * 144);
}

// Of an ellipsoid part only the items in view are drawn, each from its own range of the part's
// triangles: the two in view show where they stand, and one far off to the side costs nothing.
TEST_F(SceneGpu, AnEllipsoidPartDrawsOnlyItsItemsInView) {
  struct Drawn {
    int left = 0, right = 0;
    std::size_t triangles = 0;
  };
  auto draw = [](double middle) {
    Rig rig(1.6, R"({"id":"room","parts":[)" + quad("wall", 60, 200) +
                     R"(,{"shape":"ellipsoids","items":[{"center":[-15,0,40],"radii":[4,4,4]},{"center":[)" +
                     std::to_string(middle) + R"(,0,40],"radii":[4,4,4]},{"center":[15,0,40],"radii":[4,4,4]}],
                          "face":{"layers":[{"color":"box"}]}}]})");
    rig.scene->setEnv(rig.env());
    Drawn d;
    const auto pixels = rig.classify(rig.draw());
    for (std::size_t p = 0; p < pixels.size(); ++p)
      if (pixels[p].first == 7) ++(p % 160 < 80 ? d.left : d.right);
    d.triangles = rig.scene->figures().trianglesPerFrame;
    return d;
  };
  const Drawn all = draw(0), aside = draw(400);
  EXPECT_GT(aside.left, 20);
  EXPECT_NEAR(aside.right, aside.left, aside.left / 10);
  EXPECT_EQ(all.triangles - aside.triangles, std::size_t(2 * kLeafAround * (kLeafRings - 1)));
}

TEST_F(SceneGpu, MissingTexturesAndColoursFailTheBuild) {
  EXPECT_THROW(
      {
        try {
          Rig rig(1, wall("textures/none.png", 50, 80));
        } catch (const Error& e) {
          EXPECT_STREQ(e.what(), "texture textures/none.png is missing");
          throw;
        }
      },
      Error);
  EXPECT_THROW(
      {
        try {
          Rig rig(1, wall("plaster", 50, 80));
        } catch (const Error& e) {
          EXPECT_STREQ(e.what(), "colour plaster is not in the palette");
          throw;
        }
      },
      Error);
}

TEST_F(SceneGpu, ARestoredContextDrawsTheSameFrame) {
  Rig rig(1.506, wall("wall", 50, 80));
  rig.scene->setEnv(rig.env());
  const auto before = rig.draw();
  rig.scene->contextLost();
  EXPECT_FALSE(rig.scene->drawable());
  rig.scene->render();  // nothing to draw into: no failure
  rig.scene->contextRestored();
  EXPECT_EQ(rig.draw().rgba, before.rgba);
}

}  // namespace
}  // namespace nook
