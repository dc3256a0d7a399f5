// The sky dome, the falling leaves and the rain and snow drawn headless (EGL on Mesa), checked
// pixel by pixel against what each pixel's view direction calls for: the band of its elevation
// with the dithered edges, the glow round a low sun, stars only in the stages that have them,
// the moon lit on the sun's side, no cloud near the horizon, and the particles in their colours.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "render/gpu_test_suite.hpp"
#include "render/scene.hpp"
#include "world/test_support.hpp"

namespace nook {
namespace {

using test::utc;

const Location kMunich{"Munich", 48.137, 11.575};
const std::vector<std::string> kSkyBases = {"skyTop", "skyHigh", "skyMid",  "skyHaze",    "skyLow",   "sun",
                                            "moon",   "star",    "cloud",   "cloudShade", "cloudDark"};

const Palette& shippedPalette() {
  static const Palette palette = [] {
    std::ifstream in(std::string(NOOK_SOURCE_DIR) + "/content/palette.json");
    return schema::validate(paletteSchema(), parseJson(std::string(std::istreambuf_iterator<char>(in), {})));
  }();
  return palette;
}

// Room frame direction → the pose that looks straight at it.
Pose lookingAt(double altitude, double azimuth, double facing = 180) {
  return Pose{{0, 0}, 0, -radians(azimuth - facing), radians(altitude)};
}

SkyState handMade(DayStage stage, Vec3 sun, Vec3 moon, double lit) {
  SkyState s;
  s.stage = stage;
  s.sun.dir = normalize(sun);
  s.sun.altitude = degrees(std::asin(-s.sun.dir[1]));
  s.moon.dir = normalize(moon);
  s.moon.altitude = degrees(std::asin(-s.moon.dir[1]));
  s.moon.lit = lit;
  return s;
}

// One scene of a bare room (a single quad far below the camera, out of view) with the shipped
// palette, drawing the sky and reading back which base each pixel shows.
struct SkyRig {
  const Palette& palette = shippedPalette();
  RoomDescription room;
  std::unique_ptr<Scene> scene;
  double fov;
  Pose pose;

  explicit SkyRig(double fovDegrees = 77.31961650818019, const std::string& objects = "") : fov(fovDegrees) {
    const std::string floor = R"({"id":"floor","parts":[{"shape":"disc","center":[0,0],"y":7000,"inner":0,
        "outer":1,"face":{"layers":[{"color":"plaster"}]}}]})";
    room = schema::validate(roomDescriptionSchema(palette.lighting), parseJson(R"({"id":"t","name":"T","facing":180,
        "camera":{"fov":77.31961650818019,"center":[80,72]},"lights":{},"objects":[)" +
                                                                                 (objects.empty() ? floor : objects) +
                                                                                 "]}"));
    scene = std::make_unique<Scene>(ImageSize{160, 144}, room, palette, std::map<std::string, Image>{}, true);
    scene->setOptics(fov, false);
  }

  void show(const SkyState& sky, DayStage stage, const Pose& at) {
    pose = at;
    scene->setView(at);
    scene->setEnv(Environment{stage, {}, std::nullopt});
    scene->setSky(sky);
  }

  // The base name of every pixel, rows from the top.
  std::vector<std::string> draw(DayStage stage, const ColourOverrides& overrides = {}) {
    scene->render();
    const Image image = scene->readScreen();
    const auto table = buildColourTable(palette, stage, overrides, 1);
    const std::size_t n = palette.bases.size();
    std::map<std::array<int, 3>, std::string> colours;
    for (int k = 0; k < 4; ++k)
      for (const auto& name : kSkyBases) {
        const auto* c = &table[(k * n + *palette.indexOf(name)) * 4];
        colours.emplace(std::array<int, 3>{c[0], c[1], c[2]}, name);
      }
    std::vector<std::string> out;
    for (std::size_t p = 0; p < image.rgba.size(); p += 4) {
      auto it = colours.find({image.rgba[p], image.rgba[p + 1], image.rgba[p + 2]});
      EXPECT_NE(it, colours.end()) << "pixel " << p / 4 << " is not a sky colour";
      out.push_back(it == colours.end() ? "?" : it->second);
    }
    return out;
  }

  // The view direction through a pixel's centre, renderer frame.
  Vec3 direction(int x, int y) const {
    const Lens lens{{160, 144}, {160, 144}, {80, 72}, fov, false};
    const Mat4 unproject = inverse(projectionOf(lens) * inverse(cameraTransform(pose)));
    const double nx = (x + 0.5) / 160 * 2 - 1, ny = 1 - (y + 0.5) / 144 * 2;
    return normalize(projectPoint(unproject, {nx, ny, 1}) - projectPoint(unproject, {nx, ny, -1}));
  }
};

double elevation(const Vec3& v) { return degrees(std::asin(v[1])); }
double angleBetween(const Vec3& a, const Vec3& b) { return degrees(std::acos(std::clamp(dot(a, b), -1.0, 1.0))); }
// The dither threshold of the sky pass: rows counted from the bottom.
double dither(int x, int y) { return (kBayer[((143 - y) % 4) * 4 + (x % 4)] + 0.5) / 16; }

class SkyGpu : public GpuTestSuite {};

// Every pixel of the sky away from the sun's and the moon's discs shows the band of its dithered
// elevation, or the horizon colour inside a low sun's glow, or a star in a star stage; pixels
// within a hair of an edge may show either side.
TEST_F(SkyGpu, BandsGlowAndStarsAtFixedInstants) {
  struct Case {
    const char* what;
    Millis at;
    double yaw, pitch;  // degrees, relative to looking straight at the sun
  };
  for (const auto& c : {Case{"noon, looking away from the sun", utc(2024, 6, 21, 11, 14), 180, -45},
                        Case{"sunset, into the glow", utc(2024, 6, 21, 19, 0), 0, 18},
                        Case{"sunset, beside the glow", utc(2024, 6, 21, 19, 0), 60, 18},
                        Case{"night, the stars out", utc(2024, 6, 21, 22, 0), 160, 30},
                        Case{"dawn in December", utc(2024, 12, 21, 6, 30), 20, 20}}) {
    SCOPED_TRACE(c.what);
    SkyRig rig;
    const SkyState sky = skyState(c.at, kMunich, 180);
    Pose pose = lookingAt(sky.sun.altitude, sky.sun.azimuth);
    pose.yaw += radians(c.yaw);
    pose.pitch = radians(std::max(-80.0, sky.sun.altitude + c.pitch));
    rig.show(sky, sky.stage, pose);
    const auto pixels = rig.draw(sky.stage);
    const Vec3 sunDir = toRenderer(sky.sun.dir), moonDir = toRenderer(sky.moon.dir);
    const bool starStage = shippedPalette().time(sky.stage).stars;
    std::set<std::string> seen;
    int stars = 0;
    for (int y = 0; y < 144; ++y)
      for (int x = 0; x < 160; ++x) {
        const Vec3 v = rig.direction(x, y);
        const std::string& got = pixels[y * 160 + x];
        seen.insert(got);
        if (angleBetween(v, sunDir) < 3.4 || angleBetween(v, moonDir) < 3.0) continue;
        const double E = elevation(v), e = E + (dither(x, y) - 0.5) * 1.5;
        const double bounds[4] = {38, 24, 14, 6};
        if (std::any_of(bounds, bounds + 4, [&](double b) { return std::fabs(e - b) < 0.01; })) continue;
        std::string want = e > 38 ? "skyTop" : e > 24 ? "skyHigh" : e > 14 ? "skyMid" : e > 6 ? "skyHaze" : "skyLow";
        if (sky.sun.altitude > -6 && sky.sun.altitude < 15 && E < 25.01) {
          const double glow = angleBetween(v, sunDir) + (dither(x, y) - 0.5) * 1.5;
          if (std::fabs(glow - 32) < 0.01 || std::fabs(E - 25) < 0.01) continue;
          if (glow < 32 && E < 25) want = "skyLow";
        }
        if (got == "star" && starStage && E > 4.01) {
          ++stars;
          continue;
        }
        ASSERT_EQ(got, want) << "at " << x << "," << y << ", elevation " << E;
      }
    EXPECT_EQ(stars > 0, starStage) << "stars only in the stages that have them";
    EXPECT_GE(seen.size(), 3u) << "more than one band in view";
  }
}

TEST_F(SkyGpu, StarsOnlyInTheStagesThatHaveThemAndOnlyAboveFourDegrees) {
  // The sun far below, so no glow; the moon below the horizon.
  const SkyState sky = handMade(DayStage::night, {0, 1, -1}, {0, 1, 1}, 0.5);
  for (std::size_t s = 0; s < 8; ++s) {
    const auto stage = static_cast<DayStage>(s);
    SCOPED_TRACE(dayStageName(stage));
    SkyRig rig;
    int high = 0, low = 0;
    for (double pitch : {0.0, 50.0}) {
      rig.show(sky, stage, Pose{{0, 0}, 0, 0, radians(pitch)});
      const auto pixels = rig.draw(stage);
      for (int y = 0; y < 144; ++y)
        for (int x = 0; x < 160; ++x) {
          if (pixels[y * 160 + x] != "star") continue;
          const double E = elevation(rig.direction(x, y));
          ASSERT_GT(E, 3.99) << "a star at " << E << "°";
          (E > 4.5 ? high : low) += 1;
        }
    }
    EXPECT_EQ(high > 0, shippedPalette().time(stage).stars) << high << " stars";
  }
}

TEST_F(SkyGpu, TheMoonIsLitOnTheSunsSideByItsLitShare) {
  struct Case {
    const char* what;
    Vec3 moon, sun;  // room frame
    double lit;
  };
  const double up30 = -std::tan(radians(30));
  for (const auto& c : {Case{"half, the sun to the right", {0, up30, 1}, {1, up30, 0}, 0.5},
                        Case{"half, the sun to the left and low", {0, up30, 1}, {-1, 0.05, 0.2}, 0.5},
                        Case{"half, at the zenith", {0, -1, 0}, {0, 0.01, 1}, 0.5},
                        Case{"full", {0, up30, 1}, {1, up30, 0}, 1},
                        Case{"new", {0, up30, 1}, {1, up30, 0}, 0}}) {
    SCOPED_TRACE(c.what);
    SkyRig rig(12);
    const SkyState sky = handMade(DayStage::night, c.sun, c.moon, c.lit);
    rig.show(sky, DayStage::night, lookingAt(sky.moon.altitude, 180));
    if (c.moon[1] < -0.99) rig.show(sky, DayStage::night, Pose{{0, 0}, 0, 0, radians(90)});
    const auto pixels = rig.draw(DayStage::night);
    const Vec3 moon = toRenderer(normalize(c.moon)), sun = toRenderer(normalize(c.sun));
    // The sun's direction across the disc.
    const Vec3 across = normalize(sun - moon * dot(sun, moon));
    int lit = 0, dark = 0;
    for (int y = 0; y < 144; ++y)
      for (int x = 0; x < 160; ++x) {
        const Vec3 v = rig.direction(x, y);
        const std::string& got = pixels[y * 160 + x];
        const double off = angleBetween(v, moon);
        if (off > 2.85) {
          ASSERT_NE(got, "moon") << "outside the disc at " << x << "," << y;
          continue;
        }
        if (off > 2.75) continue;
        const double side = dot(v - moon, across) / std::sin(radians(2.8));  // −1 … 1 across the disc
        if (got == "moon") ++lit;
        else if (got == "skyTop") ++dark;
        else FAIL() << got << " inside the disc";
        if (c.lit == 1) ASSERT_EQ(got, "moon");
        if (c.lit == 0) ASSERT_EQ(got, "skyTop");
        if (c.lit == 0.5 && std::fabs(side) > 0.02) ASSERT_EQ(got, side > 0 ? "moon" : "skyTop") << x << "," << y;
      }
    if (c.lit == 0.5) EXPECT_NEAR(double(lit) / (lit + dark), 0.5, 0.05);
    EXPECT_GT(lit + dark, 500) << "the disc is in view";
  }
}

TEST_F(SkyGpu, NoCloudBelowSevenTenthsOfADegreeAndNoneWithoutCover) {
  const std::set<std::string> cloudy = {"cloud", "cloudShade", "cloudDark"};
  const SkyState sky = handMade(DayStage::day, {0, 1, -1}, {0, 1, 1}, 0);
  for (CloudKind kind : {CloudKind::cumulus, CloudKind::stratus, CloudKind::cirrus, CloudKind::storm}) {
    for (double cover : {1.0, 0.0, 0.009}) {
      SCOPED_TRACE(std::to_string(int(kind)) + " at cover " + std::to_string(cover));
      SkyRig rig(10);  // about 0.06° a pixel
      WeatherRecord w;
      w.cover = cover;
      w.clouds = kind;
      rig.show(sky, DayStage::day, Pose{{0, 0}, 0, 0, radians(3)});
      rig.scene->setWeather(w, Environment{DayStage::day, {}, std::nullopt});
      const auto pixels = rig.draw(DayStage::day);
      int above = 0, clouds = 0;
      for (int y = 0; y < 144; ++y)
        for (int x = 0; x < 160; ++x) {
          const bool cloud = cloudy.count(pixels[y * 160 + x]) > 0;
          const Vec3 v = rig.direction(x, y);
          if (v[1] < 0.012 - 1e-5 || cover < 0.01) ASSERT_FALSE(cloud) << x << "," << y << " at " << elevation(v);
          if (v[1] > 0.02) ++above, clouds += cloud;
        }
      if (cover == 1) EXPECT_GT(clouds, above / 2) << "cover 1 fills most of the sky";
    }
  }
}

// The pattern travels downwind: with the wind toward +x (the view's right at yaw 0) the clouds
// shift to the right; `still` brings the first picture back.
TEST_F(SkyGpu, CloudsDriftWithTheWindAndStillPutsThemBack) {
  const SkyState sky = handMade(DayStage::day, {0, 1, -1}, {0, 1, 1}, 0);
  SkyRig rig;
  WeatherRecord w;
  w.cover = 0.5;
  w.clouds = CloudKind::cumulus;
  rig.show(sky, DayStage::day, Pose{{0, 0}, 0, 0, radians(60)});
  rig.scene->setWeather(w, Environment{DayStage::day, {}, std::nullopt});
  const auto before = rig.draw(DayStage::day);
  rig.scene->setWind({10, 0, 0}, 0);
  rig.scene->tickLeaves(1);
  const auto after = rig.draw(DayStage::day);
  ASSERT_NE(before, after);
  int best = 0, bestEqual = -1;
  for (int shift = -20; shift <= 20; ++shift) {
    int equal = 0;
    for (int y = 60; y < 84; ++y)
      for (int x = 30; x < 130; ++x) equal += before[y * 160 + x] == after[y * 160 + x + shift];
    if (equal > bestEqual) bestEqual = equal, best = shift;
  }
  EXPECT_GT(best, 2) << "the clouds moved " << best << " pixels";
  const Vec2 offset = rig.scene->skyDome().offset(CloudKind::cumulus);
  EXPECT_DOUBLE_EQ(offset[0], 400);
  rig.scene->tickLeaves(1e4);  // far past one period of the noise
  EXPECT_LT(rig.scene->skyDome().offset(CloudKind::cumulus)[0], 256 * 900);
  rig.scene->clearLeaves();
  EXPECT_EQ(rig.draw(DayStage::day), before);
}

// A closed room shows the sky only through its openings: the dome is drawn within their rect,
// and not at all while they are out of view.
TEST_F(SkyGpu, TheSkyIsDrawnThroughTheOpeningAndNotWhileItIsOutOfView) {
  const std::string wall = R"({"id":"room","parts":[{"shape":"quad","origin":[-80,-80,50],"u":[160,0,0],
      "v":[0,160,0],"holes":[[0.4,0.4,0.6,0.6]],"face":{"layers":[{"color":"plaster"}]}}]})";
  SkyRig rig(77.31961650818019, wall);
  const SkyState sky = handMade(DayStage::day, {0, -1, 1}, {0, 1, 1}, 0);
  const auto table = buildColourTable(rig.palette, DayStage::day, {}, 1);
  std::map<std::array<int, 3>, bool> isSky;  // every colour of the two: sky or not
  for (int k = 0; k < 4; ++k)
    for (const auto& name : kSkyBases) {
      const auto* c = &table[(k * rig.palette.bases.size() + *rig.palette.indexOf(name)) * 4];
      isSky[{c[0], c[1], c[2]}] = true;
    }
  for (int k = 0; k < 4; ++k) {
    const auto* c = &table[(k * rig.palette.bases.size() + *rig.palette.indexOf("plaster")) * 4];
    isSky.emplace(std::array<int, 3>{c[0], c[1], c[2]}, false);
  }
  rig.show(sky, DayStage::day, Pose{{0, 0}, 0, 0, 0});
  rig.scene->render();
  const Image image = rig.scene->readScreen();
  int skyPixels = 0;
  for (std::size_t p = 0; p < image.rgba.size(); p += 4) {
    const auto it = isSky.find({image.rgba[p], image.rgba[p + 1], image.rgba[p + 2]});
    ASSERT_NE(it, isSky.end()) << "pixel " << p / 4 << " is neither wall nor sky";
    skyPixels += it->second;
  }
  // The hole is 32 units square at 50 units: about 58 pixels square.
  EXPECT_GT(skyPixels, 55 * 55);
  EXPECT_LT(skyPixels, 66 * 66);
  EXPECT_EQ(rig.scene->figures().drawsPerFrame, 1u + 1 + 1) << "wall, dome, palette pass";
  rig.show(sky, DayStage::day, Pose{{0, 0}, 0, kPi, 0});
  rig.scene->render();
  EXPECT_EQ(rig.scene->figures().drawsPerFrame, 1u) << "the palette pass alone";
}

TEST_F(SkyGpu, LeavesAndDropsAreDrawnInTheirColoursAndGoWithAClear) {
  // A foliage cluster ahead and above, the rain box outside: everything in view from z = 60.
  const std::string tree = R"({"id":"tree","parts":[{"shape":"ellipsoids","foliage":true,
      "face":{"layers":[{"color":"treeLeaf"}]},"items":[{"center":[0,-60,200],"radii":[3,3,3]}]}]})";
  SkyRig rig(77.31961650818019, tree);
  const SkyState sky = handMade(DayStage::day, {0, -1, 1}, {0, 1, 1}, 0);
  rig.show(sky, DayStage::day, Pose{{0, 60}, 0, 0, 0});
  Season autumn;
  autumn.name = "autumn";
  autumn.falling = 1;
  rig.scene->setSeason(&autumn, Environment{DayStage::day, {}, std::nullopt});
  WeatherRecord rain;
  rain.precip = Precip::rain;
  rain.intensity = 1;
  rig.scene->setWeather(rain, Environment{DayStage::day, {}, std::nullopt});
  const auto table = buildColourTable(rig.palette, DayStage::day, {}, 1);
  auto pixelsOf = [&](const Image& image, const char* base) {
    const auto* c = &table[(3 * rig.palette.bases.size() + *rig.palette.indexOf(base)) * 4];
    int n = 0;
    for (std::size_t p = 0; p < image.rgba.size(); p += 4) n += std::equal(c, c + 3, &image.rgba[p]);
    return n;
  };
  rig.scene->render();
  const int leafBefore = pixelsOf(rig.scene->readScreen(), "treeLeaf");
  EXPECT_GT(leafBefore, 0) << "the tree is in view";
  sharedRandom().seed(11);
  rig.scene->tickLeaves(0.016);
  rig.scene->render();
  const Image drawn = rig.scene->readScreen();
  EXPECT_GT(pixelsOf(drawn, "rain"), 30);
  EXPECT_GT(pixelsOf(drawn, "treeLeaf"), leafBefore) << "leaves below the tree";
  const auto f = rig.scene->figures();
  EXPECT_EQ(f.drawsPerFrame, 1u + 1 + 1 + 1 + 1) << "tree, dome, one leaf colour, rain, palette pass";
  // A restored context draws the same drops.
  rig.scene->contextLost();
  rig.scene->contextRestored();
  rig.scene->render();
  EXPECT_EQ(rig.scene->readScreen().rgba, drawn.rgba);
  rig.scene->clearLeaves();
  rig.scene->render();
  const Image cleared = rig.scene->readScreen();
  EXPECT_EQ(pixelsOf(cleared, "rain"), 0);
  EXPECT_EQ(pixelsOf(cleared, "treeLeaf"), leafBefore);
}

}  // namespace
}  // namespace nook
