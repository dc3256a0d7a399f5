#include "game/saved_game.hpp"

#include <gtest/gtest.h>

namespace nook {
namespace {

const std::vector<std::string> kRooms = {"nook", "attic"};

TEST(SavedGame, NewGameStartsInTheStartRoom) {
  EXPECT_EQ(readSavedGame(std::nullopt, "nook", kRooms).dump(), R"({"version":1,"room":"nook","flags":[],"items":[]})");
}

TEST(SavedGame, OnlyACompleteCurrentRecordIsAccepted) {
  const auto fresh = newSavedGame("nook").dump();
  const std::pair<const char*, bool> cases[] = {
      {R"({"version":1,"room":"attic","flags":["a"],"items":[3]})", true},
      {R"({"version":1.0,"room":"attic","flags":[],"items":[]})", true},
      {R"({"version":2,"room":"attic","flags":[],"items":[]})", false},
      {R"({"version":"1","room":"attic","flags":[],"items":[]})", false},
      {R"({"version":1,"room":"attic","flags":"a","items":[]})", false},
      {R"({"version":1,"room":"attic","flags":[]})", false},
      {R"({"version":1,"room":"cellar","flags":[],"items":[]})", false},
      {R"({"version":1,"room":7,"flags":[],"items":[]})", false},
      {"[]", false},
      {"null", false},
      {"not json", false},
  };
  for (const auto& [text, accepted] : cases) {
    const auto read = readSavedGame(std::string_view(text), "nook", kRooms).dump();
    if (accepted) EXPECT_EQ(read, Json::parse(text).dump()) << text;
    else EXPECT_EQ(read, fresh) << text;
  }
}

TEST(SavedGame, UnknownFieldsAndTheirOrderAreKept) {
  const char* text = R"({"extra":{"x":1},"version":1,"items":[],"room":"nook","flags":[],"z":true})";
  EXPECT_EQ(readSavedGame(std::string_view(text), "nook", kRooms).dump(), Json::parse(text).dump());
}

// Two windows: a write carries the window's own changes over what the other stored since.
TEST(SavedGame, AWindowsWriteKeepsWhatAnotherWindowStoredSince) {
  const char* opened = R"({"version":1,"room":"nook","flags":["met"],"items":["coin"],"extra":1})";
  struct Case {
    const char* after;   // this window's record after its scripts ran
    const char* stored;  // what the other window stored since
    const char* written;
  };
  const Case cases[] = {
      // a double click that changed nothing does not take back the other's item
      {opened, R"({"version":1,"room":"nook","flags":["met"],"items":["coin","key"],"extra":1})",
       R"({"version":1,"room":"nook","flags":["met"],"items":["coin","key"],"extra":1})"},
      // both set a flag; this one took the coin the other still had, beside its new one
      {R"({"version":1,"room":"nook","flags":["met","b"],"items":[],"extra":1})",
       R"({"version":1,"room":"nook","flags":["met","a"],"items":["coin","key"],"extra":1,"newer":true})",
       R"({"version":1,"room":"nook","flags":["met","a","b"],"items":["key"],"extra":1,"newer":true})"},
      // the room goes with whichever window moved
      {opened, R"({"version":1,"room":"attic","flags":["met"],"items":["coin"],"extra":1})",
       R"({"version":1,"room":"attic","flags":["met"],"items":["coin"],"extra":1})"},
      {R"({"version":1,"room":"attic","flags":["met"],"items":["coin"],"extra":1})",
       R"({"version":1,"room":"nook","flags":["met","a"],"items":["coin"],"extra":2})",
       R"({"version":1,"room":"attic","flags":["met","a"],"items":["coin"],"extra":2})"},
      // nothing usable stored: the window's record as it is
      {R"({"version":1,"room":"nook","flags":["met","b"],"items":["coin"],"extra":1})",
       R"({"version":2,"room":"nook","flags":[],"items":[]})",
       R"({"version":1,"room":"nook","flags":["met","b"],"items":["coin"],"extra":1})"},
  };
  for (const auto& [after, stored, written] : cases) {
    EXPECT_EQ(jsonText(mergeSavedGame(Json::parse(opened), Json::parse(after), std::string_view(stored), kRooms)),
              written)
        << after << " over " << stored;
  }
  EXPECT_EQ(jsonText(mergeSavedGame(Json::parse(opened), Json::parse(opened), std::nullopt, kRooms)),
            Json::parse(opened).dump());
}

}  // namespace
}  // namespace nook
