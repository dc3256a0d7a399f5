// The world file's schema and the summary the settings read from it.
#include "world/world_description.hpp"

#include <gtest/gtest.h>

#include "world/test_support.hpp"

namespace nook {
namespace {

using test::shippedWorld;

// An outside object: one part in the room-object format.
const Json kHouse = parseJson(R"({"id": "house", "parts": [{"shape": "disc", "center": [0, 0], "y": 44,
  "inner": 0, "outer": 10, "face": {"layers": [{"color": "plasterA"}]}}]})");

// The least a world file holds.
Json smallWorld() {
  // The two "note" entries and the preset's "temperature" are extras that reading drops. The rest
  // has to stay valid, because the failure tests change one value and expect exactly one issue.
  // "objects" is left out and reads as an empty list.
  return parseJson(R"({
    "location": {"name": "Here", "latitude": -34, "longitude": 151},
    "seasons": [{"from": "02-29", "name": "always", "label": {"en-US": "Always"}, "density": 1, "falling": 0,
                 "colors": {}}],
    "climate": {"temperature": [1,2,3,4,5,6,7,8,9,10,11,12], "wet": [0,0,0,0,0,0,0,0,0,0,0,1],
                "wind": [3,3,3,3,3,3,3,3,3,3,3,3]},
    "weather": {"initial": "calm", "presets": {"calm": {"label": "Calm", "cover": 0, "clouds": "cirrus",
      "precip": "none", "intensity": 0, "fog": 0, "snowCover": 0, "wind": {"speed": 0, "from": 360},
      "temperature": 30, "note": "dropped"}}},
    "note": "dropped"
  })");
}

// Takes the issue list from check, so that a test can count the problems in a bad world; validate
// is used where the typed record is wanted.
std::vector<schema::Issue> issuesOf(const Json& world) { return schema::check(worldDescriptionSchema(), world).issues; }

std::string pathOf(const schema::Issue& issue) {
  std::string out;
  // A key "seasons", an index 0 and a key "from" join to "/seasons/0/from", the same form as the
  // JSON pointers in the case table below.
  for (const auto& p : issue.path) out += "/" + (p.isIndex ? std::to_string(p.index) : p.key);
  return out;
}

TEST(WorldDescription, ShippedWorldReads) {
  const auto& w = shippedWorld();
  EXPECT_EQ(w.location, (Location{"Munich", 48.137, 11.575}));
  ASSERT_EQ(w.seasons.size(), 6u);
  EXPECT_EQ(w.seasons[4].name, "late-autumn");
  EXPECT_EQ(w.seasons[4].from, (MonthDay{11, 10}));
  EXPECT_EQ(*w.seasons[0].colors.find("treeLeafD"), "#f2ccd8");
  EXPECT_EQ(w.climate.temperature[7], 17.5);
  EXPECT_EQ(w.weather.presets.find("snowy")->weather.snowCover, 0.7);

  const WorldSummary s = worldSummaryOf(w);
  // Comparing whole vectors pins the order of the names as well as their presence.
  EXPECT_EQ(s.seasons, (std::vector<std::string>{"spring", "summer", "turning", "autumn", "late-autumn", "winter"}));
  EXPECT_EQ(s.presets, (std::vector<std::string>{"clear", "cloudy", "windy", "rainy", "stormy", "snowy", "foggy"}));
  EXPECT_EQ(s.initialWeather, "clear");
}

TEST(WorldDescription, PresetsDropTheirTemperatureAndUnknownFields) {
  const auto world = schema::validate(worldDescriptionSchema(), smallWorld());
  const WeatherPreset& calm = *world.weather.presets.find("calm");
  // The file gives 30 for this preset, yet the optional comes out unset.
  EXPECT_FALSE(calm.weather.temperature);
  EXPECT_TRUE(calm.label);
  EXPECT_TRUE(world.objects.empty());
  Json withHouse = smallWorld();
  withHouse["objects"] = Json::array({kHouse});
  const auto housed = schema::validate(worldDescriptionSchema(), withHouse);
  // ASSERT ends the test here on a wrong size, since the next lines index the first element.
  ASSERT_EQ(housed.objects.size(), 1u);
  EXPECT_EQ(housed.objects[0].id, "house");
  EXPECT_EQ(housed.objects[0].parts.size(), 1u);
  // Written back, the record reads the same and holds only listed fields.
  const Json written = worldDescriptionSchema().write(world);
  EXPECT_FALSE(written.contains("note"));
  EXPECT_FALSE(written["weather"]["presets"]["calm"].contains("temperature"));
  EXPECT_EQ(written["seasons"][0]["from"], "02-29");
  // Reading the written form and writing it again must change nothing.
  EXPECT_EQ(worldDescriptionSchema().write(schema::validate(worldDescriptionSchema(), written)), written);
}

TEST(WorldDescription, InitialWeatherMustBeAPreset) {
  Json w = smallWorld();
  w["weather"]["initial"] = "sunny";
  auto issues = issuesOf(w);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].code, "custom");
  EXPECT_EQ(issues[0].message, "the initial weather must be one of the presets");
  EXPECT_EQ(pathOf(issues[0]), "/weather/initial");

  // "sunny" is still the initial weather, now with no presets at all. One issue is expected, so an
  // empty preset table adds none of its own.
  w["weather"]["presets"] = Json::object();
  issues = issuesOf(w);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].message, "the initial weather must be one of the presets");
}

TEST(WorldDescription, ReportsEveryBrokenField) {
  struct Case {
    const char* pointer;
    Json value;
    const char* path;
  };
  // The path can be longer than the pointer: replacing all of "colors" is reported at the key
  // inside it. 02-30 fails while the 02-29 of smallWorld passes, "wet" gets eleven entries instead
  // of twelve, and in "/objects" the valid house at index 0 leaves the issue at index 1.
  const Case cases[] = {
      {"/location/latitude", 90.5, "/location/latitude"},
      {"/location/longitude", -181, "/location/longitude"},
      {"/location/name", "", "/location/name"},
      {"/seasons", Json::array(), "/seasons"},
      {"/seasons/0/from", "02-30", "/seasons/0/from"},
      {"/seasons/0/from", "3-20", "/seasons/0/from"},
      {"/seasons/0/name", "Always", "/seasons/0/name"},
      {"/seasons/0/density", 1.5, "/seasons/0/density"},
      {"/seasons/0/colors", Json{{"treeLeaf", "#A8D070"}}, "/seasons/0/colors/treeLeaf"},
      {"/climate/wet", Json::array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "/climate/wet"},
      {"/climate/wet/3", 1.2, "/climate/wet/3"},
      {"/climate/wind/0", -1, "/climate/wind/0"},
      {"/weather/presets/calm/clouds", "nimbus", "/weather/presets/calm/clouds"},
      {"/weather/presets/calm/wind/from", 361, "/weather/presets/calm/wind/from"},
      {"/weather/presets/calm/label", Json{{"de-DE", "Ruhig"}}, "/weather/presets/calm/label"},
      {"/objects", Json::array({kHouse, 3}), "/objects/1"},
      {"/objects/0", Json{{"id", "House"}, {"parts", kHouse["parts"]}}, "/objects/0/id"},
  };
  for (const Case& c : cases) {
    Json w = smallWorld();
    // Each case starts from a fresh world, so changes do not add up. smallWorld has no "objects";
    // for "/objects/0" the pointer creates the array and fills its first slot.
    w[Json::json_pointer(c.pointer)] = c.value;
    const auto issues = issuesOf(w);
    ASSERT_EQ(issues.size(), 1u) << c.pointer;
    EXPECT_EQ(pathOf(issues[0]), c.path) << c.pointer;
  }
  // All at once: every issue is reported, not only the first.
  Json w = smallWorld();
  w["location"]["latitude"] = "north";
  w["seasons"][0].erase("density");
  w.erase("climate");
  // One wrong type, one missing number and one missing section make three: the absent "climate"
  // counts once, not once for each list in it.
  EXPECT_EQ(issuesOf(w).size(), 3u);
}

}  // namespace
}  // namespace nook
