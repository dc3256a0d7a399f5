#include "app/failure_text.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/testing.hpp"

namespace nook::shell {
namespace {

// A carried bundle of a game description and its locale files, named by made-up digests.
testing::FileTableFixture bundle(const std::string& locales, std::vector<std::pair<std::string, std::string>> files) {
  std::string list = R"({"path":"game.json","kind":"json","sha256":"g","size":1})";
  std::vector<std::pair<std::string, std::string>> table{{"/bundle/g", R"({"locales":)" + locales + "}"}};
  for (auto& [path, body] : files) {
    const std::string digest = "d" + std::to_string(table.size());
    list += R"(,{"path":")" + path + R"(","kind":"json","sha256":")" + digest + R"(","size":1})";
    table.emplace_back("/bundle/" + digest, std::move(body));
  }
  table.emplace_back("/bundle/manifest.json", R"({"format":1,"entry":"game.json","files":[)" + list + "]}");
  return testing::FileTableFixture(std::move(table));
}

TEST(FailureText, ComesFromTheLocaleThePageWouldChoose) {
  const auto site = bundle(R"({"en-US":"locales/en-us.json","de-DE":"locales/de-de.json"})",
                           {{"locales/en-us.json", R"({"shell":{"stopped":"It stopped."}})"},
                            {"locales/de-de.json", R"({"shell":{"stopped":"Es steht."}})"}});
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, "It stopped."},
      {{"fr-FR"}, "It stopped."},
      {{"de-AT", "en-GB"}, "Es steht."},  // the language of the first preferred tag
      {{"en-GB", "de-DE"}, "It stopped."},
      {{"de"}, "Es steht."},
  };
  for (const auto& [preferred, text] : cases) {
    EXPECT_EQ(stoppedWorkingText(site.table(), preferred, "Nook"), text) << ::testing::PrintToString(preferred);
  }
}

TEST(FailureText, FallsBackToEnglishThenToTheBuiltInText) {
  const auto partial = bundle(R"({"en-US":"locales/en-us.json","de-DE":"locales/de-de.json"})",
                              {{"locales/en-us.json", R"({"shell":{"stopped":"It stopped."}})"},
                               {"locales/de-de.json", R"({"ui":{"close":"Zu"}})"}});
  EXPECT_EQ(stoppedWorkingText(partial.table(), {"de-DE"}, "Nook"), "It stopped.");
  const std::string builtIn = "Nook stopped working. Please quit it and start it again.";
  EXPECT_EQ(stoppedWorkingText(testing::FileTableFixture({{"/index.html", "x"}}).table(), {}, "Nook"), builtIn);
  EXPECT_EQ(stoppedWorkingText(bundle(R"({"en-US":"locales/en-us.json"})", {{"locales/en-us.json", "{"}}).table(),
                               {}, "Nook"),
            builtIn);
  EXPECT_EQ(stoppedWorkingText(bundle(R"({"en-US":"locales/en-us.json"})",
                                      {{"locales/en-us.json", R"({"shell":{"stopped":{"x":"y"}}})"}})
                                   .table(),
                               {}, "Nook"),
            builtIn);
}

TEST(FailureText, TheShippedEnglishHasTheText) {
  std::ifstream in(std::filesystem::path(NOOK_SOURCE_DIR) / "content" / "locales" / "en-us.json");
  std::string english{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto site = bundle(R"({"en-US":"locales/en-us.json"})", {{"locales/en-us.json", std::move(english)}});
  EXPECT_EQ(stoppedWorkingText(site.table(), {"en-US"}, "x"),
            "Mossmellow stopped working. Please quit it and start it again.");
}

TEST(FailureText, SystemLocaleNamesBecomeLanguageTags) {
  EXPECT_EQ(languageTagsOf({"de_AT.UTF-8", "de_AT", "de.UTF-8", "de", "sr@latin", "C.UTF-8", "C", "POSIX"}),
            (std::vector<std::string>{"de-AT", "de", "sr"}));
}

}  // namespace
}  // namespace nook::shell
