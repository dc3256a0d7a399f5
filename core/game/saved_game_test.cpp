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

}  // namespace
}  // namespace nook
