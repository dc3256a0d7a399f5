// Stored records that the page's JSON.parse reads are read by the record rules, never dropped
// whole for how their text is spelled.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "game/saved_game.hpp"
#include "game/settings.hpp"

namespace nook {
namespace {

// `levels` lists inside each other around `inner`.
std::string nested(int levels, std::string_view inner = "") {
  return std::string(static_cast<std::size_t>(levels), '[') + std::string(inner) +
         std::string(static_cast<std::size_t>(levels), ']');
}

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

// Past the depth content may use, a stored value is kept as it was (an unknown field, a flag)
// or fails its own check (a lamp), and the rest of the record stands. A hundred thousand levels
// must not reach the stack.
TEST(StoredRecords, DeepValuesAreKeptOrRepairedAloneWithoutRecursion) {
  for (int levels : {kMaxJsonDepth + 1, 100'000}) {
    const std::string deep = nested(levels, R"(1, "a\"]", {"b": [true]})");
    const std::string deepCompact = nested(levels, R"(1,"a\"]",{"b":[true]})");
    const std::string saved = R"({"version":1,"room":"attic","flags":["met-the-cat", )" + deep +
                              R"(],"items":["key"],"x": )" + deep + "}";
    EXPECT_EQ(jsonText(readSavedGame(saved, "nook", {"nook", "attic"})),
              R"({"version":1,"room":"attic","flags":["met-the-cat",)" + deepCompact + R"(],"items":["key"],"x":)" +
                  deepCompact + "}")
        << levels;

    SettingsContext context;
    context.rooms.push_back(RoomToggles{"nook", {{"desk", true}, {"ceiling", false}}, {}, {}});
    const Settings s = readSettings(
        R"({"lights":{"nook":{"desk":false,"ceiling":)" + deep + R"(}},"time":"night","x":)" + deep + "}", context);
    EXPECT_EQ(jsonText(settingsToJson(s)["lights"]), R"({"nook":{"desk":false,"ceiling":false}})") << levels;
    EXPECT_EQ(s.time, "night") << levels;
  }
}

// A deep value is checked as strictly as a shallow one: malformed text is no record at all.
TEST(StoredRecords, MalformedDeepTextIsStillRefused) {
  for (std::string_view inner : {"1,", "{\"a\" 1}", "{1:2}", "tru", "\"\\x\""}) {
    const std::string deep = nested(kMaxJsonDepth + 3, inner);
    EXPECT_THROW(parseStoredJson(deep), Error) << inner;
    EXPECT_EQ(jsonText(readSavedGame(R"({"version":1,"room":"attic","flags":[],"items":[],"x":)" + deep + "}", "nook",
                                     {"nook", "attic"})),
              R"({"version":1,"room":"nook","flags":[],"items":[]})")
        << inner;
  }
  EXPECT_THROW(parseStoredJson(std::string(kMaxJsonDepth + 5, '[')), Error);
}

}  // namespace
}  // namespace nook
