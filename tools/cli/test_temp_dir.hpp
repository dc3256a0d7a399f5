#pragma once
// A fresh directory for one test, removed when the test ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace nook::cli::test {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    const auto* unit = ::testing::UnitTest::GetInstance();
    path = std::filesystem::temp_directory_path() /
           ("nook-cli-test-" + std::to_string(unit->random_seed()) + "-" + unit->current_test_info()->test_suite_name() +
            "-" + unit->current_test_info()->name());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// A content tree in `into` that bundles without the generators: the hand-written files of
// content/ (not its sources) with the small fixture room and its texture in place of the
// generated room.
inline std::filesystem::path fixtureContent(const std::filesystem::path& into) {
  namespace fs = std::filesystem;
  const fs::path repo = NOOK_SOURCE_DIR;
  fs::create_directories(into);
  for (const auto& item : fs::directory_iterator(repo / "content"))
    if (item.path().filename() != "sources") fs::copy(item.path(), into / item.path().filename(), fs::copy_options::recursive);
  fs::copy(repo / "tests/fixtures/bundle", into, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return into;
}

}  // namespace nook::cli::test
