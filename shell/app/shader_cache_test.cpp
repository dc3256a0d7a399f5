#include "app/shader_cache.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <tuple>
#include <vector>
#include <map>

#include "app/testing.hpp"
#include "base/error.hpp"

namespace nook::shell {
namespace {

struct Environment {
  std::map<std::string, std::string> values;
  ShaderCache::Getenv get() {
    return [this](const char* name) { return values.count(name) ? values[name].c_str() : nullptr; };
  }
  ShaderCache::Setenv set() {
    return [this](const char* name, const char* value) { values[name] = value; };
  }
};

using namespace std::chrono_literals;

TEST(ShaderCache, OnInTheAppsDirectoryUntilACrashThenOffForThisVersion) {
  testing::TempDir tmp;
  const auto dir = tmp.path / "cache" / "app";
  Environment env;
  ShaderCache cache(dir, "1.0.0");
  cache.setUp(env.get(), env.set());
  EXPECT_TRUE(cache.on());
  EXPECT_EQ(env.values,
            (std::map<std::string, std::string>{{"MESA_SHADER_CACHE_DIR", (dir / "mesa-shaders").string()}}));

  EXPECT_TRUE(cache.afterWebProcessDeath(WebProcessEnd::crashSignal, 1s, env.set()));
  EXPECT_EQ(env.values["MESA_SHADER_CACHE_DISABLE"], "true") << "the next web process starts without it";
  EXPECT_FALSE(cache.afterWebProcessDeath(WebProcessEnd::crashSignal, 1s, env.set())) << "a second crash has nothing to turn off";

  Environment later;
  ShaderCache again(dir, "1.0.0");
  again.setUp(later.get(), later.set());
  EXPECT_FALSE(again.on());
  EXPECT_EQ(later.values, (std::map<std::string, std::string>{{"MESA_SHADER_CACHE_DISABLE", "true"}}));

  Environment upgraded;
  ShaderCache next(dir, "1.1.0");
  next.setUp(upgraded.get(), upgraded.set());
  EXPECT_TRUE(next.on()) << "a new version tries the cache again";
}

TEST(ShaderCache, OnlyADeathThatPointsAtTheCacheTurnsItOff) {
  using End = WebProcessEnd;
  struct Case {
    const char* what;
    std::vector<std::pair<End, std::chrono::seconds>> deaths;
    bool off;
  };
  const Case cases[] = {
      {"a crash while the page starts", {{End::crashSignal, 2s}}, true},
      {"a crash right after it started", {{End::crashSignal, 30s}}, true},
      {"one crash long after", {{End::crashSignal, 31s}}, false},
      {"a second crash, however late", {{End::crashSignal, 600s}, {End::crashSignal, 900s}}, true},
      {"kills from outside, even at start-up and again and again",
       {{End::killed, 1s}, {End::killed, 1s}, {End::killed, 1s}, {End::killed, 1s}},
       false},
      {"a kill, then one late crash", {{End::killed, 1s}, {End::crashSignal, 100s}}, false},
      {"an end the shell could not see, at start-up", {{End::unknown, 3s}}, true},
  };
  for (const Case& c : cases) {
    testing::TempDir tmp;
    Environment env;
    ShaderCache cache(tmp.path, "1.0.0");
    cache.setUp(env.get(), env.set());
    bool off = false;
    for (const auto& [end, since] : c.deaths) off = cache.afterWebProcessDeath(end, since, env.set()) || off;
    EXPECT_EQ(off, c.off) << c.what;
    EXPECT_EQ(cache.on(), !c.off) << c.what;
    EXPECT_EQ(std::filesystem::exists(cache.marker()), c.off) << c.what;
  }
}

TEST(ShaderCache, CrashSignalsAreTheProcessesOwnFaults) {
  const std::tuple<int, int, WebProcessEnd> cases[] = {
      {CLD_KILLED, SIGSEGV, WebProcessEnd::crashSignal}, {CLD_DUMPED, SIGSEGV, WebProcessEnd::crashSignal},
      {CLD_DUMPED, SIGABRT, WebProcessEnd::crashSignal}, {CLD_KILLED, SIGBUS, WebProcessEnd::crashSignal},
      {CLD_KILLED, SIGILL, WebProcessEnd::crashSignal},  {CLD_KILLED, SIGFPE, WebProcessEnd::crashSignal},
      {CLD_KILLED, SIGKILL, WebProcessEnd::killed},      {CLD_KILLED, SIGTERM, WebProcessEnd::killed},
      {CLD_KILLED, SIGHUP, WebProcessEnd::killed},       {CLD_EXITED, 1, WebProcessEnd::killed},
      {CLD_EXITED, SIGSEGV, WebProcessEnd::killed},  // an exit status, not a signal
  };
  for (auto [code, status, end] : cases) EXPECT_EQ(webProcessEndOf(code, status), end) << code << " " << status;
}

TEST(ShaderCache, WhatTheUserSetStaysAndIsNeverTurnedOff) {
  testing::TempDir tmp;
  for (const char* name : {"MESA_SHADER_CACHE_DISABLE", "MESA_SHADER_CACHE_DIR"}) {
    Environment env;
    env.values[name] = "false";
    ShaderCache cache(tmp.path, "1.0.0");
    cache.setUp(env.get(), env.set());
    EXPECT_FALSE(cache.on()) << name;
    EXPECT_FALSE(cache.afterWebProcessDeath(WebProcessEnd::crashSignal, 1s, env.set())) << name;
    EXPECT_EQ(env.values, (std::map<std::string, std::string>{{name, "false"}})) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.path / "mesa-shaders-off"));
}

TEST(ShaderCache, AMarkerThatCannotBeWrittenFailsWithTheCacheAlreadyOff) {
  testing::TempDir tmp;
  std::ofstream(tmp.path / "file") << "x";
  Environment env;
  ShaderCache cache(tmp.path / "file" / "app", "1.0.0");
  cache.setUp(env.get(), env.set());
  EXPECT_THROW(cache.afterWebProcessDeath(WebProcessEnd::crashSignal, 1s, env.set()), Error);
  EXPECT_EQ(env.values["MESA_SHADER_CACHE_DISABLE"], "true");
  EXPECT_FALSE(cache.on());
}

}  // namespace
}  // namespace nook::shell
