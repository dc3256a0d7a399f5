#include "app/engine_settings.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace nook::shell {
namespace {

using Env = std::map<std::string, std::string>;

// The variables after setting up on a machine with `cores`, starting from `given`.
Env after(unsigned cores, Env env) {
  applyEngineSettings([&](const char* name) { return env.count(name) ? env[name].c_str() : nullptr; },
                      [&](const char* name, const char* value) { env[name] = value; }, cores);
  return env;
}

TEST(EngineSettings, FourThreadsOnLargerMachinesAndNoWasmInliningUnlessTheUserChose) {
  const Env defaults{{"JSC_useOMGInlining", "false"}};
  const Env four{{"JSC_numberOfWasmCompilerThreads", "4"}, {"JSC_useOMGInlining", "false"}, {"LP_NUM_THREADS", "4"}};
  EXPECT_EQ(after(16, {}), four);
  EXPECT_EQ(after(5, {}), four);
  EXPECT_EQ(after(4, {}), defaults) << "as many cores as threads: the default threads";
  EXPECT_EQ(after(2, {}), defaults);
  EXPECT_EQ(after(0, {}), defaults) << "cores unknown";
  EXPECT_EQ(after(16, {{"LP_NUM_THREADS", "12"}, {"JSC_useOMGInlining", "true"}}),
            (Env{{"JSC_numberOfWasmCompilerThreads", "4"}, {"JSC_useOMGInlining", "true"}, {"LP_NUM_THREADS", "12"}}))
      << "the user's values, each on its own";
  EXPECT_EQ(after(16, {{"LP_NUM_THREADS", "0"}, {"JSC_numberOfWasmCompilerThreads", "1"}}),
            (Env{{"JSC_numberOfWasmCompilerThreads", "1"}, {"JSC_useOMGInlining", "false"}, {"LP_NUM_THREADS", "0"}}));
}

}  // namespace
}  // namespace nook::shell
