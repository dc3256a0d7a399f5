// Locale files: the tree rules, lookups by dotted key, the shipped English file, and the loader's
// locale step.
#include "content/locale.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "content/bundle_loader.hpp"

namespace nook {
namespace {
using schema::check;

std::string shippedText(const std::string& name) {
  std::ifstream in(std::string(NOOK_SOURCE_DIR) + "/content/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::pair<std::string, std::string>> codesAndPaths(const std::vector<schema::Issue>& issues) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& j : schema::issuesToJson(issues)) out.emplace_back(j["code"], j["path"].dump());
  return out;
}

TEST(Locale, NestedGroupsReadInFileOrderAndWriteBackUnchanged) {
  const Json file = Json::parse(R"({"status":{"failed":"No","retry":"Again"},"cat":{"line":"{doing} {where}",
    "doing":{"sleep":"Napping"}},"season":{"late-autumn":"Late autumn"},"empty":{}})");
  const auto r = check(localeSchema(), file);
  ASSERT_TRUE(r.ok()) << schema::issuesText(r.issues);
  EXPECT_EQ(localeSchema().write(*r.value), file);
  EXPECT_EQ(r.value->entries.front().key, "status");
  EXPECT_EQ(messageCount(*r.value), 5u);
}

TEST(Locale, EveryBrokenRuleIsReportedAtItsOwnPath) {
  const auto r = check(localeSchema(), Json::parse(R"({"ui":{"lights":"","deep":{"x":3,"":"no key"}},
    "list":["a"],"ok":"fine","none":null})"));
  const std::vector<std::pair<std::string, std::string>> want = {
      {"too_small", R"(["ui","lights"])"},
      {"invalid_type", R"(["ui","deep","x"])"},
      {"invalid_key", R"(["ui","deep",""])"},
      {"invalid_type", R"(["list"])"},
      {"invalid_type", R"(["none"])"}};
  EXPECT_EQ(codesAndPaths(r.issues), want);
  EXPECT_FALSE(check(localeSchema(), Json::parse(R"("text")")).ok());
  EXPECT_FALSE(check(localeSchema(), Json::parse("[]")).ok());
}

TEST(Locale, FindMessageGivesTextsOnly) {
  const auto tree = schema::validate(localeSchema(), Json::parse(R"({"cat":{"doing":{"sleep":"Napping"},"line":"L"},
    "a.b":"dotted key"})"));
  EXPECT_EQ(*findMessage(tree, "cat.doing.sleep"), "Napping");
  EXPECT_EQ(*findMessage(tree, "cat.line"), "L");
  for (const char* missing : {"cat.doing", "cat", "cat.line.more", "cat.doing.wake", "", "cat..line", "a.b"})
    EXPECT_EQ(findMessage(tree, missing), nullptr) << missing;
}

TEST(Locale, ShippedEnglishHoldsEveryMessage) {
  const auto r = check(localeSchema(), parseJson(shippedText("locales/en-us.json")));
  ASSERT_TRUE(r.ok()) << schema::issuesText(r.issues);
  EXPECT_EQ(messageCount(*r.value), 172u);
  const std::vector<std::pair<const char*, const char*>> samples = {
      {"turn.slowest", "\u22122\u00d7"},
      {"turn.fast", "+1.5\u00d7"},
      {"fov.wide", "Wide {degrees}\u00b0"},
      {"now.temperature", "{value}\u00b0"},
      {"season.late-autumn", "Late autumn"},
      {"cat.staring.window", "Watching the street"},
      {"shell.stopped", "Mossmellow stopped working. Please quit it and start it again."},
      {"tips.sit.mouse", "Double click the armchair, bed or desk to sit, or a picture to look closer."},
      {"settings.shareText", "Mossmellow: a calm little pixel room with a cat, three lamps and the rain. {url}"}};
  for (const auto& [key, text] : samples) {
    const std::string* found = findMessage(*r.value, key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, text) << key;
  }
}

TEST(Locale, TheLoaderRefusesABrokenLocaleFileByName) {
  const std::string game = R"({"format":1,"title":"T","resolution":{"width":64,"height":64},"palette":"palette.json",
    "locales":{"en-US":"locales/en-us.json","de-DE":"locales/de-de.json"},"startRoom":"a","rooms":{}})";
  std::map<std::string, std::string> files = {{"game.json", game},
                                              {"palette.json", shippedText("palette.json")},
                                              {"locales/en-us.json", R"({"ui":{"lights":"Lights"}})"},
                                              {"locales/de-de.json", R"({"ui":{"lights":""}})"}};
  Manifest m{1, "1.0.0", "1970-01-01T00:00:00Z", "game.json", {}};
  for (const auto& [path, _] : files) m.files.push_back({path, FileKind::json, std::string(64, 'a'), 1});
  const auto source = [&](const FileRequest& f) {
    const auto& text = files.at(f.path);
    return Bytes(text.begin(), text.end());
  };
  try {
    loadBundle(m, source);
    FAIL() << "the broken German file was accepted";
  } catch (const BundleFileError& e) {
    EXPECT_EQ(e.file(), "locales/de-de.json");
    EXPECT_EQ(Json::parse(e.what())[0]["path"].dump(), R"(["ui","lights"])");
  }
  files["locales/de-de.json"] = R"({"ui":{"lights":"Lampen"}})";
  const auto bundle = loadBundle(m, source);
  ASSERT_EQ(bundle.messages.size(), 2u);
  EXPECT_EQ(*findMessage(*bundle.messages.find("de-DE"), "ui.lights"), "Lampen");
}

}  // namespace
}  // namespace nook
