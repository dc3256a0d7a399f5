// The room view's sizing and the switch turner.
#include "game/room_view.hpp"

#include <gtest/gtest.h>

namespace nook {
namespace {

TEST(RoomViewSizing, OneSideIsTheBaseAndTheOtherFillsTheStage) {
  const ImageSize base{160, 144};
  struct Case {
    double w, h;
    ImageSize image;
    double canvasHeight;
  };
  for (const auto& c : {Case{800, 600, {192, 144}, 600}, Case{400, 2000, {160, 224}, 560},
                        Case{10000, 100, {2048, 144}, 100}, Case{160, 144, {160, 144}, 144},
                        Case{1, 1, {160, 160}, 1}}) {
    const auto s = sizingFor(c.w, c.h, base);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->image, c.image) << c.w << "x" << c.h;
    EXPECT_EQ(s->canvasWidth, c.w);
    EXPECT_EQ(s->canvasHeight, c.canvasHeight);
  }
  EXPECT_FALSE(sizingFor(0, 500, base));
  EXPECT_FALSE(sizingFor(500, 0, base));
}

RoomDescription doorRoom() {
  const Lighting lighting{2.7, 42, 0.35, 0.2, 10, 0.05};
  return schema::validate(roomDescriptionSchema(lighting), parseJson(R"({
    "id": "t", "name": "T", "facing": 0, "camera": {"fov": 77, "center": [80, 56]}, "lights": {},
    "switches": {
      "door": {"objects": ["door-leaf"], "turn": {"pivot": [0, 0, 0], "axis": [0, -1, 0], "angle": 155, "seconds": 1.4}},
      "flap": {"objects": ["flap"], "on": true, "turn": {"pivot": [0, 0, 0], "axis": [1, 0, 0], "angle": -30}},
      "plain": {"objects": ["plain"]}},
    "objects": [{"id": "door-leaf", "parts": [{"shape": "disc", "center": [0, 0], "y": 0, "inner": 0, "outer": 1,
                                               "face": {"layers": [{"color": "wood"}]}}]}]})"));
}

TEST(SwitchTurner, SwingsAtConstantSpeedAndReportsOnce) {
  const auto room = doorRoom();
  std::vector<std::pair<std::string, double>> turns;
  int redraws = 0;
  SwitchTurner turner(
      room, Environment{DayStage::day, {}, std::nullopt},
      [&](const std::vector<std::string>& ids, const Vec3&, const Vec3&, double a) { turns.emplace_back(ids[0], a); },
      [&] { ++redraws; });
  // At creation every turning switch is placed, without animation: the flap starts on.
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_DOUBLE_EQ(turns[1].second, radians(-30));
  EXPECT_EQ(turner.angle("flap"), -30);

  turner.set("door", true);
  std::vector<Turned> reached;
  int steps = 0;
  while (reached.empty() && steps < 1000) reached = turner.step(0.01), ++steps;
  EXPECT_EQ(steps, 140);  // 155° at 155 / 1.4 degrees per second
  EXPECT_EQ(reached, (std::vector<Turned>{{"door", true}}));
  EXPECT_EQ(turner.angle("door"), 155);
  EXPECT_EQ(redraws, 1);
  EXPECT_TRUE(turner.step(0.01).empty());
  EXPECT_EQ(redraws, 1);

  // Switched off mid-swing, it turns back from where it is.
  turner.set("door", false);
  for (int i = 0; i < 70; ++i) EXPECT_TRUE(turner.step(0.01).empty());
  EXPECT_NEAR(turner.angle("door"), 77.5, 1e-9);
  turner.set("door", true);
  reached.clear();
  steps = 0;
  while (reached.empty() && steps < 1000) reached = turner.step(0.01), ++steps;
  EXPECT_NEAR(steps, 70, 1);
  EXPECT_EQ(reached, (std::vector<Turned>{{"door", true}}));
  turner.set("flap", false);
  EXPECT_EQ(turner.step(10), (std::vector<Turned>{{"flap", false}}));
  EXPECT_EQ(turner.angle("plain"), 0);
}

TEST(SwitchTurner, TheEnvironmentWinsOverTheFilesOn) {
  const auto room = doorRoom();
  std::vector<double> angles;
  SwitchTurner turner(
      room, Environment{DayStage::day, {}, schema::OrderedMap<bool>{{"door", true}, {"flap", false}}},
      [&](const std::vector<std::string>&, const Vec3&, const Vec3&, double a) { angles.push_back(a); }, [] {});
  EXPECT_EQ(angles, (std::vector<double>{radians(155), 0}));
}

}  // namespace
}  // namespace nook
