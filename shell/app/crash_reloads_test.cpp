#include "app/crash_reloads.hpp"

#include <gtest/gtest.h>

namespace nook::shell {
namespace {

TEST(CrashReloads, ReloadsAFewTimesThenGivesUpUntilTheSpanHasPassed) {
  CrashReloads reloads;
  const auto t = CrashReloads::Clock::time_point{} + std::chrono::hours(1);
  using std::chrono::seconds;
  EXPECT_TRUE(reloads.reloadAfterCrashAt(t));
  EXPECT_TRUE(reloads.reloadAfterCrashAt(t + seconds(1)));
  EXPECT_TRUE(reloads.reloadAfterCrashAt(t + seconds(2)));
  EXPECT_FALSE(reloads.reloadAfterCrashAt(t + seconds(3))) << "a page that dies at once does not loop";
  EXPECT_FALSE(reloads.reloadAfterCrashAt(t + seconds(59)));
  EXPECT_TRUE(reloads.reloadAfterCrashAt(t + seconds(61))) << "an occasional death later reloads again";
}

}  // namespace
}  // namespace nook::shell
