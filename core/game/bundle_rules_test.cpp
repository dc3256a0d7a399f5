#include "game/bundle_rules.hpp"

#include <gtest/gtest.h>

#include "world/test_support.hpp"

namespace nook {
namespace {

TEST(BundleRules, TheShippedWorldGivesTheSettingsItsSeasonsAndWeather) {
  LoadedBundle bundle;
  bundle.world = test::shippedWorld();
  const auto context = settingsContextOf(bundle);
  ASSERT_TRUE(context.world);
  const auto defaults = settingsToJson(defaultSettings(context));
  EXPECT_EQ(defaults["season"], "summer");
  EXPECT_EQ(defaults["weather"], "clear");
  const auto read = settingsToJson(readSettings(std::string_view(R"({"weather":"foggy","season":"winter"})"), context));
  EXPECT_EQ(read["weather"], "foggy");
  EXPECT_EQ(read["season"], "winter");

  bundle.world.reset();
  EXPECT_EQ(settingsToJson(defaultSettings(settingsContextOf(bundle)))["weather"], "");
}

}  // namespace
}  // namespace nook
