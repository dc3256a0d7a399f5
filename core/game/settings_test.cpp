#include "game/settings.hpp"

#include <gtest/gtest.h>

namespace nook {
namespace {

SettingsContext fixture() {
  SettingsContext c;
  c.rooms.push_back(RoomToggles{"nook", {{"desk", true}, {"pendant", false}, {"floor", true}},
                                {{"door", false}, {"window", true}}, {"door"}});
  c.rooms.push_back(RoomToggles{"attic", {{"bulb", false}}, {}, {}});
  c.world = SettingsWorld{{"spring", "summer", "autumn", "winter"}, {"clear", "cloudy", "rainy"}, "clear"};
  return c;
}

std::string stored(const Settings& s) { return settingsToJson(s).dump(); }

TEST(Settings, DefaultsComeFromTheBundleInStoredKeyOrder) {
  const auto json = settingsToJson(defaultSettings(fixture()));
  EXPECT_EQ(json.dump(),
            R"({"lights":{"nook":{"desk":true,"pendant":false,"floor":true},"attic":{"bulb":false}},)"
            R"("switches":{"nook":{"door":false,"window":true},"attic":{}},"time":"sunset","season":"summer",)"
            R"("weather":"clear","custom":null,"music":0.5,"fov":null,"turn":1,"smooth":0.1,"centred":false})");
  SettingsContext noWorld = fixture();
  noWorld.world.reset();
  const auto bare = defaultSettings(noWorld);
  EXPECT_EQ(bare.season, "now");
  EXPECT_EQ(bare.weather, "");
  noWorld.world = SettingsWorld{{"wet", "dry"}, {"clear"}, "clear"};
  EXPECT_EQ(defaultSettings(noWorld).season, "now");
}

TEST(Settings, UnreadableStoredTextGivesTheDefaults) {
  const auto defaults = stored(defaultSettings(fixture()));
  for (const char* text : {"", "not json", "null", "42", "\"text\"", "[1,2]", "{"})
    EXPECT_EQ(stored(readSettings(std::string_view(text), fixture())), defaults) << text;
  EXPECT_EQ(stored(readSettings(std::nullopt, fixture())), defaults);
}

TEST(Settings, EachKeyIsCheckedOnItsOwn) {
  struct Case {
    const char* record;
    const char* key;
    Json want;
  };
  const Case cases[] = {
      {R"({"fov":75})", "fov", nullptr},
      {R"({"fov":90})", "fov", 90},
      {R"({"fov":null})", "fov", nullptr},
      {R"({"music":1.5})", "music", 0.5},
      {R"({"music":0})", "music", 0},
      {R"({"music":"1"})", "music", 0.5},
      {R"({"smooth":0.2})", "smooth", 0.1},
      {R"({"smooth":0.25})", "smooth", 0.25},
      {R"({"turn":0.67})", "turn", 0.67},
      {R"({"turn":3})", "turn", 1},
      {R"({"time":"night"})", "time", "night"},
      {R"({"time":"noon"})", "time", "sunset"},
      {R"({"season":"winter"})", "season", "winter"},
      {R"({"season":"monsoon"})", "season", "summer"},
      {R"({"season":"now"})", "season", "now"},
      {R"({"weather":"rainy"})", "weather", "rainy"},
      {R"({"weather":"live"})", "weather", "live"},
      {R"({"weather":"hail"})", "weather", "clear"},
      {R"({"weather":"custom","custom":null})", "weather", "clear"},
      {R"({"centred":true})", "centred", true},
      {R"({"centred":1})", "centred", false},
      {R"({"custom":{"cover":2}})", "custom", nullptr},
  };
  for (const auto& c : cases) {
    const auto json = settingsToJson(readSettings(std::string_view(c.record), fixture()));
    EXPECT_EQ(json[c.key], c.want) << c.record;
  }
  // Keys that fail leave the others as stored.
  const auto mixed = settingsToJson(readSettings(std::string_view(R"({"fov":75,"music":0.2,"time":"dawn"})"), fixture()));
  EXPECT_EQ(mixed["fov"], nullptr);
  EXPECT_EQ(mixed["music"], 0.2);
  EXPECT_EQ(mixed["time"], "dawn");
}

TEST(Settings, CustomWeatherIsCheckedAsAWeatherRecord) {
  const char* record =
      R"({"weather":"custom","custom":{"cover":0.5,"clouds":"storm","precip":"rain","intensity":1,"fog":0,)"
      R"("snowCover":0,"wind":{"speed":9,"from":90},"label":"dropped","temperature":4}})";
  const auto s = readSettings(std::string_view(record), fixture());
  EXPECT_EQ(s.weather, "custom");
  ASSERT_TRUE(s.custom);
  EXPECT_EQ(s.custom->clouds, CloudKind::storm);
  EXPECT_EQ(settingsToJson(s)["custom"].dump(),
            R"({"cover":0.5,"clouds":"storm","precip":"rain","intensity":1,"fog":0,"snowCover":0,)"
            R"("wind":{"speed":9,"from":90},"temperature":4})");
  const auto broken = readSettings(std::string_view(R"({"weather":"custom","custom":{"cover":0.5}})"), fixture());
  EXPECT_FALSE(broken.custom);
  EXPECT_EQ(broken.weather, "clear");
}

TEST(Settings, LightsAndSwitchesMergeAgainstTheBundle) {
  const auto s = readSettings(
      std::string_view(R"({"lights":{"nook":{"desk":false,"pendant":"on","gone":true},"cellar":{"x":true}},)"
                       R"("switches":{"nook":{"window":false}}})"),
      fixture());
  const auto json = settingsToJson(s);
  EXPECT_EQ(json["lights"].dump(), R"({"nook":{"desk":false,"pendant":false,"floor":true},"attic":{"bulb":false}})");
  EXPECT_EQ(json["switches"]["nook"].dump(), R"({"door":false,"window":false})");
}

TEST(Settings, LockedSwitchesAreForcedToTheirFileValue) {
  const auto s = readSettings(std::string_view(R"({"switches":{"nook":{"door":true,"window":false}}})"), fixture());
  EXPECT_TRUE(*s.switches.find("nook")->find("door"));
  const auto forced = forceLockedSwitches(s, fixture());
  EXPECT_FALSE(*forced.switches.find("nook")->find("door"));
  EXPECT_FALSE(*forced.switches.find("nook")->find("window"));  // not locked: as stored
}

// Two windows: each write carries what that window changed over what the other stored since.
TEST(Settings, AWindowsWriteKeepsWhatAnotherWindowStoredSince) {
  const SettingsContext c = fixture();
  const Settings opened = defaultSettings(c);  // both windows started from this
  Settings a = opened;
  *a.lights.find("nook")->find("desk") = false;
  a.time = "night";
  const std::string storedByA = stored(mergeSettings(opened, a, stored(opened), c));
  EXPECT_EQ(storedByA, stored(a)) << "with nothing new stored, the window's record is written as it is";

  Settings b = opened;
  *b.lights.find("nook")->find("pendant") = true;
  b.music = 0.2;
  const Settings merged = mergeSettings(opened, b, storedByA, c);
  EXPECT_EQ(jsonText(settingsToJson(merged)["lights"]),
            R"({"nook":{"desk":false,"pendant":true,"floor":true},"attic":{"bulb":false}})");
  EXPECT_EQ(merged.time, "night");
  EXPECT_EQ(merged.music, 0.2);

  for (std::optional<std::string_view> nothing : {std::optional<std::string_view>(), std::optional<std::string_view>("{")}) {
    EXPECT_EQ(stored(mergeSettings(opened, b, nothing, c)), stored(b));
  }
}

}  // namespace
}  // namespace nook
