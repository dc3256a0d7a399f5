// The content server's answer to content/latest.
#include "content/content_answer.hpp"

#include <gtest/gtest.h>

namespace nook {
namespace {
using schema::check;

Json answer() {
  return Json::parse(R"({"latest":{"version":"1.0.3","publishedAt":"2024-05-01T10:00:00.123Z"},
    "manifest":{"format":1,"version":"1.0.3","createdAt":"2024-05-01T09:00:00Z","entry":"game.json",
      "files":[{"path":"game.json","kind":"json","sha256":")" + std::string(64, 'c') + R"(","size":3}]},
    "health":"ok"})");
}

std::vector<std::string> pathsOf(const std::vector<schema::Issue>& issues) {
  std::vector<std::string> out;
  for (const auto& j : schema::issuesToJson(issues)) out.push_back(j["path"].dump());
  return out;
}

TEST(ContentAnswer, ReadsTheManifestAndDropsTheRest) {
  const auto r = check(contentAnswerSchema(), answer());
  ASSERT_TRUE(r.ok()) << schema::issuesText(r.issues);
  EXPECT_EQ(r.value->manifest.version, "1.0.3");
  EXPECT_EQ(r.value->manifest.files.at(0).sha256, std::string(64, 'c'));
  EXPECT_FALSE(contentAnswerSchema().write(*r.value).contains("health"));
}

TEST(ContentAnswer, LatestMustBePresentAndValidAndTheManifestSound) {
  const std::vector<std::pair<std::function<void(Json&)>, std::vector<std::string>>> cases = {
      {[](Json& a) { a.erase("latest"); }, {R"(["latest"])"}},
      {[](Json& a) { a["latest"]["version"] = "1.0"; }, {R"(["latest","version"])"}},
      {[](Json& a) { a["latest"]["publishedAt"] = "2024-05-01T10:00:00+02:00"; }, {R"(["latest","publishedAt"])"}},
      {[](Json& a) { a.erase("manifest"); }, {R"(["manifest"])"}},
      // A digest is used to name a download and a stored record: capitals or a path never pass.
      {[](Json& a) { a["manifest"]["files"][0]["sha256"] = std::string(64, 'C'); },
       {R"(["manifest","files",0,"sha256"])"}},
      {[](Json& a) { a["manifest"]["files"][0]["sha256"] = "../../" + std::string(58, 'a'); },
       {R"(["manifest","files",0,"sha256"])"}},
      {[](Json& a) { a["manifest"]["entry"] = "other.json"; }, {R"(["manifest","entry"])"}},
  };
  for (const auto& [breakIt, want] : cases) {
    Json a = answer();
    breakIt(a);
    EXPECT_EQ(pathsOf(check(contentAnswerSchema(), a).issues), want) << a.dump();
  }
}

}  // namespace
}  // namespace nook
