/*
 * Runs the responder against a small compressed table held in memory and checks status, headers,
 * body and decompression count. The count shows whether a request was served from a kept copy,
 * which the body alone cannot tell. One test damages the compressed data to see the failure come
 * back as an answer and not as an exception.
 */
#include "app/file_answer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/testing.hpp"

namespace nook::shell {
namespace {

std::string header(const FileAnswer& a, std::string_view name) {
  for (const auto& [key, value] : a.headers)
    if (key == name) return value;
  return "(none)";
}

// The order of the members matters: the fixture takes `music`, the table comes from the fixture,
// and the responder keeps references to `table` and `policy`, so these must be built before it and
// outlive it.
struct Site {
  std::string music = [] {
    std::string bytes(300000, '\0');
    // The repeating alphabet makes a range that starts a few bytes off compare unequal, which a
    // run of one character would not.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
  }();
  testing::FileTableFixture files{{"/assets/lofi.ogg", music},
                                  {"/game/index.html", "<style nonce=\"__ORRIN_STYLE_NONCE__\"></style>"},
                                  {"/bundle/manifest.json", "{}"}};
  FileTable table = files.table();
  ContentSecurityPolicy policy{{"nook://app"}};
  FileResponder responder{table, policy};
  FileAnswer get(std::string_view path, std::string_view range = "") { return responder.answer(*table.find(path), range); }
};

TEST(FileResponder, AnswersWholeFilesAndSingleRanges) {
  Site site;
  const FileAnswer whole = site.get("/assets/lofi.ogg");
  EXPECT_EQ(whole.status, 200u);
  EXPECT_EQ(whole.body(), site.music);
  EXPECT_EQ(whole.contentType, "audio/ogg");
  EXPECT_EQ(header(whole, "Accept-Ranges"), "bytes");

  const FileAnswer part = site.get("/assets/lofi.ogg", "bytes=100-199");
  EXPECT_EQ(part.status, 206u);
  EXPECT_EQ(part.body(), site.music.substr(100, 100));
  EXPECT_EQ(header(part, "Content-Range"), "bytes 100-199/300000");

  // The last byte is at 299999, so a range starting at 300000 has nothing to give.
  const FileAnswer beyond = site.get("/assets/lofi.ogg", "bytes=300000-");
  EXPECT_EQ(beyond.status, 416u);
  EXPECT_EQ(beyond.body(), "");
  EXPECT_EQ(header(beyond, "Content-Range"), "bytes */300000");

  const FileAnswer page = site.get("/game/index.html", "bytes=0-3");
  EXPECT_EQ(page.status, 200u) << "HTML is always whole";
  EXPECT_EQ(page.body().find("__ORRIN_STYLE_NONCE__"), std::string_view::npos);
  EXPECT_NE(header(page, "Content-Security-Policy").find("style-src 'self' 'unsafe-inline' 'nonce-"), std::string::npos)
      << header(page, "Content-Security-Policy");
}

TEST(FileResponder, AnEntryAskedForInRangesIsDecompressedOnce) {
  Site site;
  site.get("/bundle/manifest.json");
  site.get("/bundle/manifest.json");
  EXPECT_EQ(site.responder.decompressions(), 2u) << "whole answers are not kept";
  for (int i = 0; i < 20; ++i) {
    const FileAnswer part = site.get("/assets/lofi.ogg", "bytes=" + std::to_string(i * 1000) + "-" + std::to_string(i * 1000 + 9));
    EXPECT_EQ(part.body(), site.music.substr(i * 1000, 10));
  }
  // A whole request does not add a copy but does use one kept for ranges: two manifest reads plus
  // one for the music make 3.
  EXPECT_EQ(site.get("/assets/lofi.ogg").body(), site.music);
  EXPECT_EQ(site.responder.decompressions(), 3u);

  // From several threads at once, every answer is right.
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        const std::size_t at = static_cast<std::size_t>(t * 5000 + i * 7);
        // body() is a view into bytes the temporary answer shares, so the comparison has to finish
        // within this one expression.
        if (site.get("/assets/lofi.ogg", "bytes=" + std::to_string(at) + "-" + std::to_string(at + 99)).body() !=
            std::string_view(site.music).substr(at, 100)) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(site.responder.decompressions(), 3u);
}

TEST(FileResponder, AnEntryThatDoesNotDecompressIsAFailure) {
  Site site;
  // Damages the first entry, whose path is paths[0]; the new responder has no kept copy that could
  // hide it.
  site.files.blob[site.files.entries[0].offset + 1] ^= 0x5a;
  const FileTable broken = site.files.table();
  FileResponder responder(broken, site.policy);
  const FileAnswer answer = responder.answer(*broken.find(site.files.paths[0]), "");
  EXPECT_EQ(answer.status, 500u);
  EXPECT_NE(answer.failure.find("does not decompress"), std::string::npos) << answer.failure;
}

}  // namespace
}  // namespace nook::shell
