/*
 * Exercises the digest function and the bundle writer on real files in temporary directories. One
 * test writes a prepared content tree twice and compares the results, another builds a small tree
 * by hand to check kinds, sizes and cleanup, and the last feeds in trees that must be refused.
 */
#include "cli/bundle_writer.hpp"

#include <gtest/gtest.h>

#include "cli/test_temp_dir.hpp"

#include <fstream>

#include "cli/bundle_dir.hpp"
#include "cli/sha256.hpp"

namespace nook::cli {
namespace {
namespace fs = std::filesystem;

using test::TempDir;

void writeText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // function returns.
  std::ofstream(p, std::ios::binary) << text;
}

TEST(Sha256, KnownDigest) {
  const std::string abc = "abc";
  EXPECT_EQ(sha256Hex({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(BundleWriter, ContentGivesTheSameLoadableBundleTwice) {
  TempDir out;
  const auto content = test::fixtureContent(out.path / "content");
  const auto first = writeBundle(content, out.path / "a");
  const auto second = writeBundle(content, out.path / "b");
  EXPECT_EQ(first, second);
  EXPECT_EQ(readFileBytes(out.path / "a" / "manifest.json"), readFileBytes(out.path / "b" / "manifest.json"));
  EXPECT_EQ(first.version, "1.0.2");
  EXPECT_EQ(first.createdAt, "1970-01-01T00:00:00.000Z");
  // Strictly less, so this rules out repeated paths as well as wrong order.
  for (std::size_t i = 1; i < first.files.size(); ++i) EXPECT_LT(first.files[i - 1].path, first.files[i].path);
  const auto bundle = loadBundleDir(out.path / "a");
  // Loading reads manifest.json back, so equality also shows that writing and parsing lose no
  // field.
  EXPECT_EQ(bundle.manifest, first);
}

TEST(BundleWriter, KindsDigestsAndStaleFiles) {
  TempDir dir;
  const auto content = dir.path / "content", out = dir.path / "out";
  writeText(content / "bundle.json", R"({"version":"2.0.0","createdAt":"2026-01-01T00:00:00Z","entry":"game.json"})");
  writeText(content / "game.json", "{}");
  writeText(content / "textures/t000.png", "png");
  writeText(content / "music/loop.ogg", "ogg");
  // Sixty-four f characters have the form of a digest but match no file written here, which makes
  // this one stale; keep.txt does not have that form and must survive.
  writeText(out / std::string(64, 'f'), "left from an earlier bundle");
  writeText(out / "keep.txt", "not ours");
  const auto m = writeBundle(content, out);
  // Four files lie in the content directory, but bundle.json supplies settings and is not counted.
  ASSERT_EQ(m.files.size(), 3u);
  EXPECT_EQ(m.files[0].path, "game.json");
  EXPECT_EQ(m.files[1].path, "music/loop.ogg");
  EXPECT_EQ(m.files[1].kind, FileKind::audio);
  EXPECT_EQ(m.files[2].kind, FileKind::texture);
  EXPECT_EQ(m.files[2].size, 3);
  EXPECT_EQ(readFileBytes(out / m.files[2].sha256), (Bytes{'p', 'n', 'g'}));
  EXPECT_FALSE(fs::exists(out / std::string(64, 'f')));
  EXPECT_TRUE(fs::exists(out / "keep.txt"));
}

TEST(BundleWriter, RefusesWhatNoManifestCouldHold) {
  TempDir dir;
  writeText(dir.path / "bundle.json", R"({"version":"2.0.0","createdAt":"2026-01-01T00:00:00Z","entry":"game.json"})");
  // The capital G makes this an invalid bundle path, so the walk throws before the manifest is
  // validated.
  writeText(dir.path / "Game.json", "{}");
  EXPECT_THROW(manifestForContent(dir.path), Error);
  fs::remove(dir.path / "Game.json");
  // This path and its kind are both accepted, so the failure has to come from validating the
  // finished manifest.
  writeText(dir.path / "other.json", "{}");
  EXPECT_THROW(manifestForContent(dir.path), Error);  // the entry is not among the files
  writeText(dir.path / "game.txt", "");
  EXPECT_THROW(manifestForContent(dir.path), Error);  // no kind for .txt
}

}  // namespace
}  // namespace nook::cli
