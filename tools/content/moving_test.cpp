// Walking and seats in the shipped room: its walkable rectangle, a walk into the bed, a walk to
// a point behind the viewer, and sitting, standing and changing seats with their durations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "content/palette.hpp"
#include "generate.hpp"
#include "view/movement.hpp"
#include "view/writing.hpp"

namespace nook::content {
namespace {

const RoomDescription& room() {
  static const RoomDescription r = [] {
    const std::filesystem::path content = std::filesystem::path(NOOK_SOURCE_DIR) / "content";
    std::ifstream in(content / "palette.json");
    const auto palette = schema::validate(paletteSchema(), parseJson(std::string(std::istreambuf_iterator<char>(in), {})));
    return schema::validate(roomDescriptionSchema(palette.lighting), generate(content).room);
  }();
  return r;
}

struct Walker : ::testing::Test {
  Camera camera{room().camera.fov, maxPitchOf(room())};
  std::vector<std::pair<double, Json>> signals;  // with the time they came
  double t = 0;
  int standings = 0;
  Movement movement{room(), camera, [this](Json s) { signals.emplace_back(t, std::move(s)); }, [this] { ++standings; }};

  // Frames of 1/60 s, the springs after the movement as the room view runs them.
  void run(double seconds) {
    for (int i = 0, n = int(std::lround(seconds * 60)); i < n; ++i) {
      t += 1.0 / 60;
      camera.smooth(1.0 / 60);
      movement.step(1.0 / 60);
    }
  }
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const auto& [when, s] : signals) out.push_back(s["kind"]);
    return out;
  }
  double when(const std::string& kind) const {
    for (const auto& [at, s] : signals)
      if (s["kind"] == kind) return at;
    return -1;
  }
};

TEST_F(Walker, TheWalkableRectangleIsTheWallsLessTheRadius) {
  const auto& area = *movement.area();
  struct Case {
    Vec2 p;
    bool wall;
  };
  for (const auto& c : {Case{{-56.01, 30}, true}, Case{{-55.99, 30}, false}, Case{{56.01, 30}, true},
                        Case{{55.99, 30}, false}, Case{{0, -52.01}, true}, Case{{0, -51.99}, false},
                        Case{{0, 92.01}, true}, Case{{0, 91.99}, false}})
    EXPECT_EQ(area.probe(c.p) == &kWall, c.wall) << c.p[0] << ", " << c.p[1];
  // The room's shell, the rug and the pendant are not obstacles; the bed is.
  std::vector<std::string> ids;
  for (const auto& f : area.footprints()) ids.push_back(f.id);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "bed"), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "room"), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "pendant"), 0);
}

TEST_F(Walker, AWalkIntoTheBedStopsAtItsEdgeAndArrivesAfterGivingUp) {
  const auto& area = *movement.area();
  const Footprint* bed = nullptr;
  for (const auto& f : area.footprints())
    if (f.id == "bed") bed = &f;
  ASSERT_TRUE(bed);
  // Straight at it along x, from in front of its long side, between the chair and the desk.
  const double z = 65;
  camera.place({{0, z}, 0, radians(-90), 0});
  ASSERT_FALSE(area.probe(camera.eye));
  movement.walkTo({(bed->x0 + bed->x1) / 2, z}, false);
  run(8);
  EXPECT_EQ(kinds(), (std::vector<std::string>{"blocked", "arrived"}));
  EXPECT_EQ(signals[0].second["by"], "bed");
  EXPECT_NEAR(when("arrived") - when("blocked"), 0.6, 0.1);
  EXPECT_NEAR(camera.eye[0], bed->x0 - room().camera.walk->radius, 0.01);
  EXPECT_FALSE(movement.walking());
}

TEST_F(Walker, AWalkBehindTurnsOnTheSpotFirstAndAWalkHomeFacesForward) {
  camera.place({{0, 10}, 0, 0, 0});
  movement.walkTo({0, -30}, true);
  bool movedWhileTurning = false;
  for (int i = 0; i < 60 && std::fabs(wrapAngle(kPi - camera.yaw)) >= 0.6; ++i) {
    run(1.0 / 60);
    movedWhileTurning |= camera.eye != Vec2{0, 10};
  }
  EXPECT_FALSE(movedWhileTurning);
  run(0.5);
  EXPECT_LT(camera.eye[1], 10);  // walking now
  run(6);
  EXPECT_EQ(kinds(), (std::vector<std::string>{"home"}));
  EXPECT_NEAR(camera.eye[1], -30, 0.4);
  EXPECT_LT(std::fabs(wrapAngle(camera.yaw)), 0.02);
}

TEST_F(Walker, SittingStandingAndChangingSeats) {
  const Seat& armchair = *room().seats.find("armchair");
  const Seat& chair = *room().seats.find("chair");
  camera.place({armchair.approach, 0, 0, 0});
  movement.walkTo(armchair.approach, false, "armchair");  // already there: arrives and sits
  run(1.0 / 60);
  EXPECT_EQ(kinds(), (std::vector<std::string>{"arrived"}));
  run(1.65);
  EXPECT_EQ(kinds().back(), "seated");
  EXPECT_NEAR(when("seated") - when("arrived"), 1.6, 0.02);
  EXPECT_EQ(camera.eye, armchair.seat);
  EXPECT_EQ(camera.height, armchair.height);
  EXPECT_EQ(movement.seated(), "armchair");

  // A walk requested during a seat move is dropped; one while seated stands up first.
  signals.clear();
  movement.walkTo(chair.approach, false, "chair");
  EXPECT_TRUE(movement.seatMoving());
  movement.walkTo({0, 0}, false);
  EXPECT_EQ(standings, 1);
  run(1.15);
  EXPECT_EQ(kinds(), (std::vector<std::string>{"stood"}));
  EXPECT_EQ(camera.eye, armchair.approach);
  EXPECT_EQ(camera.height, 0);
  run(10);
  std::vector<std::string> steps = kinds();
  std::erase(steps, "blocked");  // brushing past furniture on the way
  EXPECT_EQ(steps, (std::vector<std::string>{"stood", "arrived", "seated"}));
  EXPECT_EQ(signals.back().second["seat"], "chair");
  EXPECT_NEAR(when("seated") - when("arrived"), 1.6, 0.02);
  EXPECT_EQ(movement.seated(), "chair");
  EXPECT_NEAR(degrees(camera.pitchTarget), chair.pitch, 1e-9);

  // Put back home at once (the reset of the settings), seated or half-way into a seat: that is
  // standing up too, so the room view takes the writing props away.
  standings = 0;
  movement.reset();
  EXPECT_EQ(standings, 1);
  EXPECT_FALSE(movement.seated());
  movement.sit("armchair");
  movement.reset();
  EXPECT_EQ(standings, 2);
  EXPECT_FALSE(movement.seatMoving());
  movement.reset();  // standing already: nothing to leave
  EXPECT_EQ(standings, 2);
}

TEST(WalkerRooms, ARoomWithoutAWalkAreaIgnoresWalksAndSeats) {
  RoomDescription bare = room();
  bare.camera.walk.reset();
  Camera camera{bare.camera.fov, 0};
  int signals = 0;
  Movement movement(bare, camera, [&](Json) { ++signals; }, nullptr);
  movement.walkTo({0, -30}, false);
  movement.sit("armchair");
  for (int i = 0; i < 120; ++i) movement.step(1.0 / 60);
  EXPECT_EQ(camera.eye, (Vec2{0, 10}));
  EXPECT_EQ(signals, 0);
  EXPECT_FALSE(movement.walking());
}

}  // namespace
}  // namespace nook::content

namespace nook::content {
namespace {

TEST(Writing, FromTheSheetsCarryToThePropsLeavingAndANewSheet) {
  const Seat& chair = *room().seats.find("chair");
  Writing writing;
  ASSERT_TRUE(writing.start(room(), *chair.write, chair.seat));
  EXPECT_TRUE(writing.sheet().shown);
  EXPECT_FALSE(writing.pen().shown);
  bool done = false;
  auto run = [&](double seconds) {
    Writing::Update last;
    for (int i = 0, n = int(std::lround(seconds * 100)); i < n; ++i) done |= (last = writing.update(0.01)).done;
    return last;
  };
  const Vec3 pile = (run(0.01), writing.sheet().at);
  auto u = run(1.6);  // carried: the sheet lies on the spot, turned with the page
  const Vec3 spot = writing.sheet().at;
  EXPECT_NEAR(spot[0], chair.write->at[0], 1e-9);
  EXPECT_NEAR(spot[2], chair.write->at[1], 1e-9);
  EXPECT_NEAR(spot[1] - pile[1], 0.3, 1e-6);  // from 0.2 above the pile to 0.1 below it
  EXPECT_NEAR(writing.sheet().yaw, -0.06, 1e-9);
  EXPECT_LT(u.look, 0.01);
  u = run(3);
  EXPECT_NEAR(u.look, 1, 1e-9);
  EXPECT_TRUE(writing.pen().shown);
  // A line runs 3.2 units in 4 s; the next starts on the other row.
  const Vec3 lineStart = writing.pen().at;
  run(2);
  EXPECT_NEAR(writing.pen().at[0] - lineStart[0], 1.6, 0.05);
  run(2);
  EXPECT_NEAR(writing.pen().at[2] - lineStart[2], -0.5, 0.1);

  writing.stop();
  const Vec3 frozen = writing.pen().at;
  u = run(0.69);
  EXPECT_TRUE(u.active);
  EXPECT_GT(distance(writing.pen().at, frozen), 5);  // drifting toward its rest
  EXPECT_FALSE(done);
  run(0.02);
  EXPECT_TRUE(done);
  EXPECT_FALSE(writing.active());
  EXPECT_FALSE(writing.sheet().shown);

  ASSERT_TRUE(writing.start(room(), *chair.write, chair.seat));
  run(0.01);
  EXPECT_NEAR(distance(writing.sheet().at, pile), 0, 1e-6);  // a new sheet from the pile

  SeatWrite missing = *chair.write;
  missing.target = "no-such-papers";
  Writing none;
  EXPECT_FALSE(none.start(room(), missing, chair.seat));
}

}  // namespace
}  // namespace nook::content
