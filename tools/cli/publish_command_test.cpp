// publish: the static tree a content server serves.
#include <gtest/gtest.h>

#include "cli/test_temp_dir.hpp"

#include <fstream>

#include "cli/bundle_dir.hpp"
#include "cli/bundle_writer.hpp"
#include "cli/commands.hpp"
#include "cli/sha256.hpp"
#include "content/content_answer.hpp"

namespace nook::cli {
namespace {
namespace fs = std::filesystem;

using test::TempDir;

// Runs the writer and then the publisher on the same content, and reads the published tree back as
// a client would.
TEST(Publish, WritesTheAnswerAndEveryFileByDigest) {
  TempDir dir;
  const auto m = writeBundle(test::fixtureContent(dir.path / "content"), dir.path / "bundle");
  ASSERT_EQ(publishCommand({(dir.path / "bundle").string(), (dir.path / "site").string()}), 0);

  const auto api = dir.path / "site" / "api" / "content";
  const auto answer = schema::validate(contentAnswerSchema(), parseJson(readFileBytes(api / "latest")));
  // The manifest has gone through disk, the loader and the answer record by now, and must still
  // equal what the writer returned.
  EXPECT_EQ(answer.manifest, m);
  EXPECT_EQ(answer.latest.version, m.version);
  // The name is the expected digest, so hashing the published bytes proves the right content lies
  // under each name.
  for (const auto& f : m.files) EXPECT_EQ(sha256Hex(readFileBytes(api / "files" / f.sha256)), f.sha256) << f.path;
  for (const auto& item : fs::recursive_directory_iterator(api))
    EXPECT_NE(item.path().extension(), ".part") << "a half-written file was left: " << item.path();
}

TEST(Publish, RefusesABundleWhoseFileDoesNotMatchItsDigest) {
  TempDir dir;
  const auto m = writeBundle(test::fixtureContent(dir.path / "content"), dir.path / "bundle");
  // A trailing space keeps the file valid JSON, so only the digest check can notice.
  const FileEntry* locale = findFile(m, "locales/en-us.json");
  ASSERT_NE(locale, nullptr);
  {
    // Append mode keeps the old bytes and adds one, while the file name still states the digest of
    // the original.
    std::ofstream out(dir.path / "bundle" / locale->sha256, std::ios::binary | std::ios::app);
    out << " ";
  }
  // Only stdout is captured, so a line naming the file on stderr cannot disturb the exact
  // comparison below.
  testing::internal::CaptureStdout();
  EXPECT_EQ(publishCommand({(dir.path / "bundle").string(), (dir.path / "site").string()}), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "locales/en-us.json: checksum mismatch\n");
  // The answer is the last file publishing writes, so a refused bundle must leave none.
  EXPECT_FALSE(fs::exists(dir.path / "site" / "api" / "content" / "latest"));
}

}  // namespace
}  // namespace nook::cli
