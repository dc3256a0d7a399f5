// The manifest, the game description and the palette, with the shipped files as fixtures.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "content/game_description.hpp"
#include "content/manifest.hpp"
#include "content/palette.hpp"

namespace nook {
namespace {
using schema::check;

Json shippedFile(const std::string& name) {
  std::ifstream in(std::string(NOOK_SOURCE_DIR) + "/content/" + name);
  return parseJson(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

std::string digit64(char c) { return std::string(64, c); }

Json manifestJson() {
  return Json{{"format", 1},
              {"version", "1.0.2"},
              {"createdAt", "1970-01-01T00:00:00.000Z"},
              {"entry", "game.json"},
              {"files",
               {{{"path", "game.json"}, {"kind", "json"}, {"sha256", digit64('a')}, {"size", 10}},
                {{"path", "textures/t000.png"}, {"kind", "texture"}, {"sha256", digit64('b')}, {"size", 0}}}}};
}

// The issue's path written as a JSON pointer, to compare with the place a test broke.
std::string pointerOf(const schema::Issue& issue) {
  std::string out;
  const Json list = schema::issuesToJson({issue});
  for (const auto& part : list[0]["path"])
    out += "/" + (part.is_string() ? part.get<std::string>() : part.dump());
  return out;
}

std::vector<std::pair<std::string, std::string>> messagesAndPaths(const std::vector<schema::Issue>& issues) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& j : schema::issuesToJson(issues)) out.emplace_back(j["message"], j["path"].dump());
  return out;
}

TEST(Manifest, DuplicatePathsAndAMissingEntryAreReportedTogether) {
  Json m = manifestJson();
  m["files"][1]["path"] = "game.json";
  m["entry"] = "world.json";
  const auto r = check(manifestSchema(), m);
  EXPECT_EQ(messagesAndPaths(r.issues),
            (std::vector<std::pair<std::string, std::string>>{{"duplicate file paths", R"(["files"])"},
                                                              {"entry is not among the files", R"(["entry"])"}}));
}

TEST(Manifest, FieldRules) {
  EXPECT_TRUE(check(manifestSchema(), manifestJson()).ok());
  const std::vector<std::pair<Json::json_pointer, Json>> breaks = {
      {"/files"_json_pointer, Json::array()},
      {"/files/0/sha256"_json_pointer, digit64('A')},
      {"/files/0/kind"_json_pointer, "image"},
      {"/files/0/size"_json_pointer, -1},
      {"/files/0/size"_json_pointer, 1.5},
      {"/files/0/path"_json_pointer, "../game.json"},
      {"/format"_json_pointer, 2},
      {"/version"_json_pointer, "1.0"},
      {"/createdAt"_json_pointer, "1970-01-01T00:00:00+01:00"},
  };
  for (const auto& [at, value] : breaks) {
    Json m = manifestJson();
    m[at] = value;
    const auto r = check(manifestSchema(), m);
    ASSERT_EQ(r.issues.size(), 1u) << at.to_string();
    EXPECT_EQ(pointerOf(r.issues[0]), at.to_string());
  }
}

TEST(Manifest, Relations) {
  const auto a = *check(manifestSchema(), manifestJson()).value;
  auto reordered = a;
  std::swap(reordered.files[0], reordered.files[1]);
  EXPECT_TRUE(sameFiles(a, a));
  EXPECT_FALSE(sameFiles(a, reordered));
  auto otherDigest = a;
  otherDigest.files[1].sha256 = digit64('c');
  EXPECT_FALSE(sameFiles(a, otherDigest));
  auto sizeOnly = a;
  sizeOnly.files[0].size = 999;
  EXPECT_TRUE(sameFiles(a, sizeOnly));

  auto later = a;
  later.createdAt = "1970-01-01T00:00:00.001Z";
  EXPECT_TRUE(isNewer(later, a));
  EXPECT_FALSE(isNewer(a, later));
  EXPECT_FALSE(isNewer(a, a));
  auto higher = a;
  higher.version = "1.0.10";
  higher.createdAt = "1960-01-01T00:00:00Z";
  EXPECT_TRUE(isNewer(higher, later));
  EXPECT_FALSE(sameIdentity(a, later));
  EXPECT_TRUE(sameIdentity(a, sizeOnly));
}

TEST(GameDescription, ShippedFileIsValid) {
  const auto r = check(gameDescriptionSchema(), shippedFile("game.json"));
  ASSERT_TRUE(r.ok()) << schema::issuesText(r.issues);
  EXPECT_EQ(r.value->title, "Nook");
  EXPECT_EQ(r.value->resolution.width, 160);
  EXPECT_EQ(r.value->resolution.height, 144);
  EXPECT_EQ(r.value->catRoomId(), "nook");
}

TEST(GameDescription, Rules) {
  const Json base = shippedFile("game.json");
  const std::vector<std::tuple<Json::json_pointer, Json, std::string>> cases = {
      {"/locales"_json_pointer, {{"de-DE", "locales/de.json"}}, "the locales need en-US"},
      {"/resolution/width"_json_pointer, 63, ""},
      {"/resolution/height"_json_pointer, 641, ""},
      {"/resolution/width"_json_pointer, 160.5, ""},
      {"/title"_json_pointer, "", ""},
      {"/rooms"_json_pointer, {{"Nook", "rooms/nook.json"}}, ""},
      {"/catRoom"_json_pointer, "Nook", ""},
      {"/palette"_json_pointer, "/palette.json", ""},
  };
  for (const auto& [at, value, message] : cases) {
    Json g = base;
    g[at] = value;
    const auto r = check(gameDescriptionSchema(), g);
    ASSERT_EQ(r.issues.size(), 1u) << at.to_string();
    if (!message.empty()) EXPECT_EQ(r.issues[0].message, message);
  }
  Json unknownRoom = base;
  unknownRoom["startRoom"] = "attic";
  unknownRoom["locales"] = {{"en-US", "locales/en-us.json"}};
  EXPECT_TRUE(check(gameDescriptionSchema(), unknownRoom).ok());
}

TEST(Palette, ShippedFileIsValid) {
  const auto r = check(paletteSchema(), shippedFile("palette.json"));
  ASSERT_TRUE(r.ok()) << schema::issuesText(r.issues);
  const auto& p = *r.value;
  EXPECT_EQ(p.bases.size(), 87u);
  EXPECT_EQ(paletteColourCount(p.bases), 255u);
  EXPECT_EQ(p.defaultTime, DayStage::night);
  EXPECT_EQ(p.indexOf("skyTop"), 52u);
  EXPECT_EQ(p.indexOf("catEye"), 86u);
  EXPECT_FALSE(p.indexOf("nothing"));
  EXPECT_TRUE(p.bases[63].emissive && p.bases[63].outdoor);
  EXPECT_FALSE(p.bases[0].emissive || p.bases[0].outdoor);
  EXPECT_EQ(p.time(DayStage::sunset).colors.find("skyLow") ? *p.time(DayStage::sunset).colors.find("skyLow") : "",
            "#f09060");
  EXPECT_DOUBLE_EQ(p.lighting.reach, 42);
}

Json tintedBases(int n) {
  Json bases = Json::array();
  for (int i = 0; i < n; ++i) bases.push_back({{"name", "c" + std::to_string(i)}, {"hex", "#102030"}});
  return bases;
}

TEST(Palette, ColourCountRule) {
  Json p = shippedFile("palette.json");
  p["bases"] = tintedBases(64);
  EXPECT_TRUE(check(paletteSchema(), p).ok());
  p["bases"] = tintedBases(65);
  EXPECT_EQ(messagesAndPaths(check(paletteSchema(), p).issues),
            (std::vector<std::pair<std::string, std::string>>{{"palette needs 260 colours", R"(["bases"])"}}));
  p["bases"].back()["emissive"] = true;  // 64 * 4 + 1
  EXPECT_EQ(check(paletteSchema(), p).issues.at(0).message, "palette needs 257 colours");
}

TEST(Palette, EveryDayStageIsRequired) {
  Json p = shippedFile("palette.json");
  p["times"].erase("dusk");
  const auto r = check(paletteSchema(), p);
  ASSERT_EQ(r.issues.size(), 1u);
  EXPECT_EQ(r.issues[0].code, "missing");
  EXPECT_EQ(schema::issuesToJson(r.issues)[0]["path"].dump(), R"(["times","dusk"])");
}

TEST(Palette, FieldRules) {
  const std::vector<std::pair<Json::json_pointer, Json>> breaks = {
      {"/bases/3/hex"_json_pointer, "#B06A50"},
      {"/bases/3/name"_json_pointer, "Wall"},
      {"/times/day/tints"_json_pointer, Json::parse("[[1,1,1],[1,1,1],[1,1,1]]")},
      {"/times/day/sun/power"_json_pointer, -1},
      {"/times/day/colors/skyTop"_json_pointer, "#FFFFFF"},
      {"/lighting/reach"_json_pointer, 0},
      {"/defaultTime"_json_pointer, "noon"},
      {"/bases/0/emissive"_json_pointer, nullptr},
  };
  for (const auto& [at, value] : breaks) {
    Json p = shippedFile("palette.json");
    p[at] = value;
    const auto r = check(paletteSchema(), p);
    ASSERT_EQ(r.issues.size(), 1u) << at.to_string();
    EXPECT_EQ(pointerOf(r.issues[0]), at.to_string());
  }
}

}  // namespace
}  // namespace nook
