#include "app/file_table.hpp"

#include "app/byte_range.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/testing.hpp"
#include "base/error.hpp"

namespace nook::shell {
namespace {

using Fixture = testing::FileTableFixture;

TEST(FileTable, LookupFallsBackToHtmlThenIndexThenTheRoot) {
  Fixture site({{"/index.html", "landing"}, {"/game/index.html", "game"},
                {"/support/index.html", "support"}, {"/privacy.html", "privacy"},
                {"/privacy/index.html", "not this"}, {"/assets/a.js", "js"}});
  const std::pair<const char*, const char*> cases[] = {
      {"/assets/a.js", "/assets/a.js"},   {"/game/index.html", "/game/index.html"},
      {"/game/", "/game/index.html"},     {"/game", "/game/index.html"},
      {"/privacy", "/privacy.html"},      {"/support", "/support/index.html"},
      {"/", "/index.html"},               {"", "/index.html"},
      {"/missing.png", "/index.html"},    {"/assets/", "/index.html"},
      {"game/index.html", "/game/index.html"},
  };
  for (auto [request, expected] : cases) EXPECT_EQ(site.resolve(request), expected) << request;

  Fixture noRoot({{"/game/index.html", "game"}});
  EXPECT_EQ(noRoot.resolve("/unknown"), "(none)");
}

TEST(FileTable, ReadDecompressesOnlyTheEntryAndRefusesCorruptData) {
  std::string big(200000, 'x');
  Fixture site({{"/a.txt", "alpha"}, {"/b.bin", big}, {"/empty", ""}});
  FileTable table = site.table();
  EXPECT_EQ(table.read(*table.find("/a.txt")), "alpha");
  EXPECT_EQ(table.read(*table.find("/b.bin")), big);
  EXPECT_EQ(table.read(*table.find("/empty")), "");

  EmbeddedEntry wrongSize = *table.find("/a.txt");
  wrongSize.rawSize = 4;
  EXPECT_THROW(table.read(wrongSize), Error);
  site.blob[site.entries[0].offset + 1] ^= 0x5a;
  EXPECT_THROW(site.table().read(site.entries[0]), Error);
}

TEST(FileTable, UrlPathsArePercentDecoded) {
  EXPECT_EQ(decodeUrlPath("/a%20b/c%2Ed"), "/a b/c.d");
  for (std::string_view bad : {"/a%", "/a%2", "/a%zz", "/a%00"}) {
    EXPECT_EQ(decodeUrlPath(bad), std::nullopt) << bad;
  }
}

TEST(ByteRange, SingleRangesAreServedPartiallyAndOthersWhole) {
  using R = ByteRange;
  const std::tuple<const char*, R::Kind, std::uint64_t, std::uint64_t> cases[] = {
      {"bytes=0-99", R::partial, 0, 99},      {"bytes=100-", R::partial, 100, 999},
      {"bytes=990-2000", R::partial, 990, 999}, {"bytes=-10", R::partial, 990, 999},
      {"bytes=-5000", R::partial, 0, 999},    {"bytes=1000-", R::unsatisfiable, 0, 0},
      {"bytes=-0", R::unsatisfiable, 0, 0},   {"", R::whole, 0, 0},
      {"bytes=5-1", R::whole, 0, 0},          {"bytes=0-1,5-9", R::whole, 0, 0},
      {"items=0-1", R::whole, 0, 0},          {"bytes=a-b", R::whole, 0, 0},
      {"bytes= 0-1", R::whole, 0, 0},         {"bytes=-", R::whole, 0, 0},
  };
  for (auto [header, kind, first, last] : cases) {
    R range = parseByteRange(header, 1000);
    EXPECT_EQ(range.kind, kind) << header;
    if (kind == R::partial) {
      EXPECT_EQ(range.first, first) << header;
      EXPECT_EQ(range.last, last) << header;
    }
  }
}

}  // namespace
}  // namespace nook::shell
