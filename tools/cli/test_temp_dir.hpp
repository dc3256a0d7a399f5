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

}  // namespace nook::cli::test
