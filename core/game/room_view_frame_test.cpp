// The room view's frames on the fixture room, headless: frame steps allocate nothing, and the
// signals of creation, the first frame and a switch's turn come out as the frame loop says.
#include <gtest/gtest.h>

#include <atomic>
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

Json shipped(const std::string& name) {
  std::ifstream in(std::string(NOOK_SOURCE_DIR) + "/content/" + name);
  return parseJson(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

std::shared_ptr<const LoadedBundle> fixtureBundle() {
  auto b = std::make_shared<LoadedBundle>();
  b->game.resolution = {160, 144};
  b->palette = schema::validate(paletteSchema(), shipped("palette.json"));
  b->world = schema::validate(worldDescriptionSchema(), shipped("world.json"));
  b->rooms.push("nook", schema::validate(roomDescriptionSchema(b->palette.lighting), shipped("rooms/nook.json")));
  std::ifstream png(std::string(NOOK_SOURCE_DIR) + "/content/textures/fixture-picture.png", std::ios::binary);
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
  double t = 0;
  for (int i = 0; i < 5; ++i) view.frame(t += 16);
  const long before = allocations.load();
  for (int i = 0; i < 60; ++i) view.frame(t += 16);
  EXPECT_EQ(allocations.load() - before, 0) << "allocations in 60 frames";
  EXPECT_TRUE(errors.empty());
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

TEST_F(Frames, MissingRoomAndBadCommands) {
  try {
    RoomView other(fixtureBundle(), "attic", Environment{}, RoomViewHost{}, true);
    FAIL() << "a missing room is refused";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "room attic is missing");
  }
  EXPECT_THROW(view.setTimeScale(-1), Error);
  EXPECT_THROW(view.advance(std::nan("")), Error);
  EXPECT_FALSE(view.resize(0, 300));
  EXPECT_NEAR(view.focal(), 100, 1e-9);
}

}  // namespace
}  // namespace nook
