/*
 * Checks the thread rule against a map that stands in for the environment, comparing the whole map
 * so that a stray variable would fail too.
 */
#include "app/rasteriser_threads.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace nook::shell {
namespace {

// The variable after setting up on a machine with `cores`, starting from `given` (none: unset).
std::map<std::string, std::string> after(unsigned cores, const char* given) {
  std::map<std::string, std::string> env;
  if (given) env["LP_NUM_THREADS"] = given;
  // Asking count first matters: env[name] on an unset name would insert it, and the Env{}
  // comparisons would fail.
  limitRasteriserThreads([&](const char* name) { return env.count(name) ? env[name].c_str() : nullptr; },
                         [&](const char* name, const char* value) { env[name] = value; }, cores);
  return env;
}

TEST(RasteriserThreads, FourOnLargerMachinesUnlessTheUserChose) {
  using Env = std::map<std::string, std::string>;
  EXPECT_EQ(after(16, nullptr), (Env{{"LP_NUM_THREADS", "4"}}));
  EXPECT_EQ(after(5, nullptr), (Env{{"LP_NUM_THREADS", "4"}}));
  EXPECT_EQ(after(4, nullptr), Env{}) << "as many cores as threads: the default";
  EXPECT_EQ(after(2, nullptr), Env{});
  EXPECT_EQ(after(0, nullptr), Env{}) << "cores unknown";
  EXPECT_EQ(after(16, "12"), (Env{{"LP_NUM_THREADS", "12"}})) << "the user's value";
  // "0" is still a non-null pointer, and the rule looks at presence, not at the value.
  EXPECT_EQ(after(16, "0"), (Env{{"LP_NUM_THREADS", "0"}}));
}

}  // namespace
}  // namespace nook::shell
