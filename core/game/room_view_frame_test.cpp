// The room view's frames on the fixture room, headless: frame steps allocate nothing, the
// signals of creation, the first frame and a switch's turn come out as the frame loop says, and
// the clock, season, weather and pause commands reach the drawing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>

#include "game/room_view.hpp"
#include "render/headless_gl.hpp"

namespace {
std::atomic<long> allocations{0};
}

// Every C++ allocation of the process is counted, so a test can see what a frame allocates.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace nook {
namespace {

Json readJsonFile(const std::string& path) {
  std::ifstream in(std::string(NOOK_SOURCE_DIR) + "/" + path);
  return parseJson(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}
Json shipped(const std::string& name) { return readJsonFile("content/" + name); }

std::shared_ptr<const LoadedBundle> fixtureBundle() {
  auto b = std::make_shared<LoadedBundle>();
  b->game.resolution = {160, 144};
  b->palette = schema::validate(paletteSchema(), shipped("palette.json"));
  b->world = schema::validate(worldDescriptionSchema(), shipped("world.json"));
  b->rooms.push("nook", schema::validate(roomDescriptionSchema(b->palette.lighting), readJsonFile("tests/fixtures/bundle/rooms/nook.json")));
  std::ifstream png(std::string(NOOK_SOURCE_DIR) + "/tests/fixtures/bundle/textures/fixture-picture.png", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
  b->textures.emplace("textures/fixture-picture.png", decodePng(bytes));
  return b;
}

struct Frames : ::testing::Test {
  HeadlessGl gl;
  std::vector<Json> signals;
  std::vector<std::string> errors;
  RoomView view{fixtureBundle(), "nook", Environment{DayStage::night, {{"desk", true}, {"ceiling", false}}, std::nullopt},
                RoomViewHost{[this](const Json& s) { signals.push_back(s); },
                             [this](const std::string& e) { errors.push_back(e); },
                             [] { return Millis(1718999999000); }},
                true};
};

TEST_F(Frames, AFrameAllocatesNothing) {
  view.resize(800, 720);
  // With leaves falling and rain, so the particles' steps and instances are counted too.
  view.setSeason("autumn");
  WeatherRecord rain;
  rain.cover = 0.9;
  rain.clouds = CloudKind::stratus;
  rain.precip = Precip::rain;
  rain.intensity = 0.8;
  view.setWeather(rain);
  double t = 0;
  for (int i = 0; i < 5; ++i) view.frame(t += 16);
  ASSERT_FALSE(view.scene().particles().leaves().empty());
  ASSERT_FALSE(view.scene().particles().drops().empty());
  const long before = allocations.load();
  for (int i = 0; i < 60; ++i) view.frame(t += 16);
  EXPECT_EQ(allocations.load() - before, 0) << "allocations in 60 frames";
  EXPECT_TRUE(errors.empty());
}

// The shipped cat in the fixture room: its ticks and its body, rebuilt every frame, allocate
// nothing; hidden, it keeps the point it last looked from.
TEST(CatFrames, TheCatTicksAndDrawsWithoutAllocatingAndHidesOnRequest) {
  HeadlessGl gl;
  auto bundle = std::const_pointer_cast<LoadedBundle>(fixtureBundle());
  bundle->game.startRoom = "nook";
  bundle->cat = schema::validate(catDescriptionSchema(), shipped("cat.json"));
  RoomView view(bundle, "nook", Environment{DayStage::day, {}, std::nullopt}, RoomViewHost{}, true);
  ASSERT_NE(view.cat(), nullptr);
  view.resize(160, 144);
  view.resetCat(4);
  view.placeCat("rug", "loaf");
  double t = 0;
  for (int i = 0; i < 5; ++i) view.frame(t += 16);
  const double before = view.cat()->state().time;
  const long allocated = allocations.load();
  for (int i = 0; i < 60; ++i) view.frame(t += 16);
  EXPECT_EQ(allocations.load() - allocated, 0) << "allocations in 60 frames with the cat";
  EXPECT_NEAR(view.cat()->state().time - before, 60 * 0.016, 1e-9);
  EXPECT_EQ(view.cat()->summary()["activity"], "loaf");
  EXPECT_EQ(view.scene().catMesh().shown(), 27 + 2);

  const Vec3 head = view.cat()->state().headPos;
  view.showCat(false);
  view.advance(1);
  EXPECT_EQ(view.scene().catMesh().shown(), 0);
  EXPECT_EQ(view.cat()->state().headPos, head);
  EXPECT_THROW(view.placeCat("rug", "dance"), Error);
}

TEST_F(Frames, SignalsOfCreationTheFirstFrameAndATurn) {
  ASSERT_FALSE(signals.empty());
  EXPECT_EQ(signals[0], parseJson(R"({"kind":"env","time":"night","lights":{"desk":true,"ceiling":false}})"));
  view.resize(160, 144);  // draws, but is not the frame loop's first drawing
  auto count = [&](const char* kind) {
    return std::count_if(signals.begin(), signals.end(), [&](const Json& s) { return s["kind"] == kind; });
  };
  EXPECT_EQ(count("rendered"), 0);
  view.frame(0);
  view.frame(16);
  EXPECT_EQ(count("rendered"), 1);
  EXPECT_EQ(count("season"), 1);
  EXPECT_EQ(count("weather"), 1);

  view.setSwitch("cabinet", true);
  EXPECT_EQ(signals.back()["switches"], parseJson(R"({"cabinet":true})"));
  // A long frame is cut to 0.05 s: 1.4 s of swing takes 28 frames however slow they are.
  double t = 16;
  for (int i = 0; i < 27; ++i) view.frame(t += 500);
  EXPECT_EQ(count("turned"), 0);
  view.frame(t += 500);
  EXPECT_EQ(count("turned"), 1);
  EXPECT_EQ(signals.back(), parseJson(R"({"kind":"turned","id":"cabinet","open":true})"));
  EXPECT_TRUE(errors.empty());
}

TEST_F(Frames, ClockSeasonAndWeatherCommandsAndTheirSignals) {
  auto last = [&](const char* kind) {
    for (auto it = signals.rbegin(); it != signals.rend(); ++it)
      if ((*it)["kind"] == kind) return *it;
    return Json();
  };
  view.frame(0);
  EXPECT_EQ(last("season"), parseJson(R"({"kind":"season","name":"summer"})"));
  EXPECT_EQ(view.now(), 1718999999000);

  view.setSeason("autumn");
  EXPECT_EQ(last("season")["name"], "autumn");
  EXPECT_EQ(view.season(), "autumn");
  const auto world = schema::validate(worldDescriptionSchema(), shipped("world.json"));
  const Season* shown = seasonAt(view.calendar(), world.location.latitude, world.seasons);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->name, "autumn") << "the calendar moves into the chosen season";
  view.setSeason(std::nullopt);
  EXPECT_EQ(last("season")["name"], "summer");
  EXPECT_EQ(view.calendar(), view.now());

  const Millis noon = 1718967600000;  // 2024-06-21T11:00:00Z
  view.setClock(noon);
  EXPECT_EQ(view.now(), noon);
  EXPECT_EQ(view.stage(), DayStage::day);
  EXPECT_EQ(last("env")["time"], "day");

  WeatherRecord snow;
  snow.cover = 0.7;
  snow.clouds = CloudKind::cirrus;
  snow.precip = Precip::snow;
  snow.intensity = 0.5;
  view.setWeather(snow);
  EXPECT_EQ(last("weather"), parseJson(R"({"kind":"weather","precip":"snow","clouds":"cirrus"})"));
  EXPECT_EQ(view.weather().precip, Precip::snow);
  EXPECT_TRUE(view.weather().temperature) << "a record without a temperature keeps the live one";
  const auto weatherSignals = [&] {
    return std::count_if(signals.begin(), signals.end(), [](const Json& s) { return s["kind"] == "weather"; });
  };
  const auto before = weatherSignals();
  view.setWind(Wind{7, 90});
  EXPECT_EQ(view.wind(), (Wind{7, 90}));
  EXPECT_EQ(weatherSignals(), before) << "a wind alone is no noticeable change";
  view.setWeather(std::nullopt);
  EXPECT_EQ(weatherSignals(), before + 1) << "dropping the override applies the live weather again";
  EXPECT_NE(view.wind(), (Wind{7, 90}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(Frames, PauseClearsTheLeavesAndDropsAndHoldsThem) {
  view.setSeason("autumn");
  WeatherRecord rain;
  rain.precip = Precip::rain;
  rain.intensity = 1;
  view.setWeather(rain);
  double t = 0;
  for (int i = 0; i < 3; ++i) view.frame(t += 16);
  const auto& particles = view.scene().particles();
  EXPECT_EQ(particles.drops().size(), 420u);
  EXPECT_FALSE(particles.leaves().empty());
  view.pause(true);
  EXPECT_TRUE(particles.drops().empty());
  EXPECT_TRUE(particles.leaves().empty());
  for (int i = 0; i < 3; ++i) view.frame(t += 16);
  EXPECT_TRUE(particles.drops().empty()) << "nothing falls while paused";
  view.pause(false);
  view.frame(t += 16);
  EXPECT_EQ(particles.drops().size(), 420u);
  EXPECT_FALSE(particles.leaves().empty());
}

TEST_F(Frames, MissingRoomAndBadCommands) {
  try {
    RoomView other(fixtureBundle(), "attic", Environment{}, RoomViewHost{}, true);
    FAIL() << "a missing room is refused";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "room attic is missing");
  }
  EXPECT_THROW(view.setTimeScale(-1), Error);
  EXPECT_THROW(view.advance(std::nan("")), Error);

  // The camera never takes a number that is not finite, nor an eye where no walk could reach.
  view.setEye({0, 10});
  const double nan = std::nan(""), inf = INFINITY;
  // The middle of a piece of furniture that stands away from the walls.
  const WalkArea& area = *view.movement().area();
  Vec2 inside{};
  std::string furniture;
  for (const Footprint& f : area.footprints()) {
    inside = {(f.x0 + f.x1) / 2, (f.z0 + f.z1) / 2};
    if (const std::string* by = area.probe(inside); by && *by != kWall) {
      furniture = *by;
      break;
    }
  }
  ASSERT_FALSE(furniture.empty());
  const std::pair<std::function<void()>, std::string> refused[] = {
      {[&] { view.setEye({nan, 0}); }, "setEye needs two finite numbers"},
      {[&] { view.setEye({0, inf}); }, "setEye needs two finite numbers"},
      {[&] { view.setEye({200, 10}); }, "setEye at (200, 10) is outside the walls"},
      {[&] { view.setEye({0, 88}); }, "setEye at (0, 88) is outside the walls"},
      {[&] { view.setEye(inside); }, " is inside " + furniture},
      {[&] { view.look(nan, 0); }, "look needs a finite yaw and pitch"},
      {[&] { view.look(inf, inf); }, "look needs a finite yaw and pitch"},
      {[&] { view.walkTo({nan, nan}); }, "walkTo needs two finite numbers"},
  };
  for (const auto& [command, message] : refused) {
    try {
      command();
      ADD_FAILURE() << "accepted: " << message;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(view.eye(), (Vec2{0, 10})) << "a refused place leaves the eye where it was";
  EXPECT_TRUE(std::isfinite(view.pose().yaw) && std::isfinite(view.pose().pitch));
  EXPECT_FALSE(view.resize(0, 300));
  EXPECT_NEAR(view.focal(), 100, 1e-9);
}

}  // namespace
}  // namespace nook
