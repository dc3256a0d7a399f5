/*
 * Runs both functions on real directories in a temporary folder and reads the modes back with
 * stat; a returned error code converts to true, so EXPECT_FALSE means success.
 */
#include "app/private_directory.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "app/testing.hpp"

namespace nook::shell {
namespace {

namespace fs = std::filesystem;

// A failed stat gives 0, so a directory that was not made fails the comparison with 0700.
unsigned modeOf(const fs::path& p) {
  struct stat info {};
  return ::stat(p.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(PrivateDirectory, WhatIsMissingIsMade0700AndWhatExistsIsLeft) {
  testing::TempDir tmp;
  ::chmod(tmp.path.c_str(), 0755);
  const fs::path app = tmp.path / "share" / "example.app";
  EXPECT_FALSE(createPrivateDirectories(app));
  EXPECT_EQ(modeOf(tmp.path / "share"), 0700u);
  EXPECT_EQ(modeOf(app), 0700u);
  EXPECT_EQ(modeOf(tmp.path), 0755u) << "an existing parent is not the application's to change";
  EXPECT_FALSE(createPrivateDirectories(app)) << "existing already is no failure";

  std::ofstream(tmp.path / "file") << "x";
  EXPECT_TRUE(createPrivateDirectories(tmp.path / "file"));
  // Here the walk stops at the existing file, and mkdir fails below it.
  EXPECT_TRUE(createPrivateDirectories(tmp.path / "file" / "below"));
}

TEST(PrivateDirectory, TheApplicationsOwnDirectoryIsClosedToOthers) {
  testing::TempDir tmp;
  const fs::path app = tmp.path / "example.app";
  fs::create_directory(app);
  ::chmod(app.c_str(), 0755);
  EXPECT_FALSE(makeApplicationDirectory(app));
  EXPECT_EQ(modeOf(app), 0700u);
  // Both levels are missing here, so they are made 0700 and need no chmod.
  EXPECT_FALSE(makeApplicationDirectory(tmp.path / "cache" / "example.app"));
  EXPECT_EQ(modeOf(tmp.path / "cache" / "example.app"), 0700u);
}

}  // namespace
}  // namespace nook::shell
