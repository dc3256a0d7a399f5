#include "app/shader_cache.hpp"

#include <gtest/gtest.h>

#include <fstream>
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

TEST(ShaderCache, OnInTheAppsDirectoryUntilACrashThenOffForThisVersion) {
  testing::TempDir tmp;
  const auto dir = tmp.path / "cache" / "app";
  Environment env;
  ShaderCache cache(dir, "1.0.0");
  cache.setUp(env.get(), env.set());
  EXPECT_TRUE(cache.on());
  EXPECT_EQ(env.values,
            (std::map<std::string, std::string>{{"MESA_SHADER_CACHE_DIR", (dir / "mesa-shaders").string()}}));

  EXPECT_TRUE(cache.turnOffAfterCrash(env.set()));
  EXPECT_EQ(env.values["MESA_SHADER_CACHE_DISABLE"], "true") << "the next web process starts without it";
  EXPECT_FALSE(cache.turnOffAfterCrash(env.set())) << "a second crash has nothing to turn off";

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

TEST(ShaderCache, WhatTheUserSetStaysAndIsNeverTurnedOff) {
  testing::TempDir tmp;
  for (const char* name : {"MESA_SHADER_CACHE_DISABLE", "MESA_SHADER_CACHE_DIR"}) {
    Environment env;
    env.values[name] = "false";
    ShaderCache cache(tmp.path, "1.0.0");
    cache.setUp(env.get(), env.set());
    EXPECT_FALSE(cache.on()) << name;
    EXPECT_FALSE(cache.turnOffAfterCrash(env.set())) << name;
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
  EXPECT_THROW(cache.turnOffAfterCrash(env.set()), Error);
  EXPECT_EQ(env.values["MESA_SHADER_CACHE_DISABLE"], "true");
  EXPECT_FALSE(cache.on());
}

}  // namespace
}  // namespace nook::shell
