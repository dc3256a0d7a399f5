// Stored records that the page's JSON.parse reads are read by the record rules, never dropped
// whole for how their text is spelled.
#include <gtest/gtest.h>

#include "game/saved_game.hpp"
#include "game/settings.hpp"

namespace nook {
namespace {

TEST(StoredRecords, SavedGameWithAnOverflowingNumberOrALoneSurrogateIsKept) {
  const char* text =
      R"({"version":1,"room":"attic","flags":["a\ud800b"],"items":["\udfff"],"x":1e999,"y":"\ud83d"})";
  EXPECT_EQ(jsonText(readSavedGame(std::string_view(text), "nook", {"nook", "attic"})),
            R"({"version":1,"room":"attic","flags":["a\ud800b"],"items":["\udfff"],"x":null,"y":"\ud83d"})");
}

TEST(StoredRecords, SettingsRepairOnlyTheFieldThatFailsItsCheck) {
  SettingsContext context;
  context.rooms.push_back(RoomToggles{"nook", {{"desk", true}}, {}, {}});
  context.world = SettingsWorld{{"summer"}, {"clear"}, "clear"};
  const Settings s = readSettings(
      std::string_view(R"({"time":"night","music":1e999,"season":"\ud800","turn":2,"lights":{"nook":{"desk":false}}})"),
      context);
  EXPECT_EQ(s.time, "night");
  EXPECT_EQ(s.music, 0.5);
  EXPECT_EQ(s.season, "summer");
  EXPECT_EQ(s.turn, 2);
  EXPECT_EQ(jsonText(settingsToJson(s)["lights"]), R"({"nook":{"desk":false}})");
}

}  // namespace
}  // namespace nook
