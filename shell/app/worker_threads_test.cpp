/*
 * Runs limitWorkerThreads against a map in place of the process environment and compares the whole
 * map afterwards, so a variable set by mistake fails the test too.
 */
#include "app/worker_threads.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace nook::shell {
namespace {

using Env = std::map<std::string, std::string>;

// The variables after setting up on a machine with `cores`, starting from `given`.
Env after(unsigned cores, Env env) {
  // The count comes first because env[name] would insert an empty entry for an unset variable and
  // spoil the comparison; nullptr is what the function takes as unset.
  limitWorkerThreads([&](const char* name) { return env.count(name) ? env[name].c_str() : nullptr; },
                     [&](const char* name, const char* value) { env[name] = value; }, cores);
  return env;
}

TEST(WorkerThreads, FourOnLargerMachinesUnlessTheUserChose) {
  const Env four{{"JSC_numberOfWasmCompilerThreads", "4"}, {"LP_NUM_THREADS", "4"}};
  EXPECT_EQ(after(16, {}), four);
  EXPECT_EQ(after(5, {}), four);
  EXPECT_EQ(after(4, {}), Env{}) << "as many cores as threads: the defaults";
  EXPECT_EQ(after(2, {}), Env{});
  EXPECT_EQ(after(0, {}), Env{}) << "cores unknown";
  EXPECT_EQ(after(16, {{"LP_NUM_THREADS", "12"}}),
            (Env{{"JSC_numberOfWasmCompilerThreads", "4"}, {"LP_NUM_THREADS", "12"}}))
      << "the user's value, each on its own";
  EXPECT_EQ(after(16, {{"LP_NUM_THREADS", "0"}, {"JSC_numberOfWasmCompilerThreads", "1"}}),
            (Env{{"JSC_numberOfWasmCompilerThreads", "1"}, {"LP_NUM_THREADS", "0"}}));
}

}  // namespace
}  // namespace nook::shell
