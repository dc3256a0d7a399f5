#include "game/saved_game.hpp"

#include <algorithm>

#include "base/error.hpp"

namespace nook {

Json newSavedGame(const std::string& startRoom) {
  Json saved = Json::object();
  saved["version"] = 1;
  saved["room"] = startRoom;
  saved["flags"] = Json::array();
  saved["items"] = Json::array();
  return saved;
}

Json readSavedGame(std::optional<std::string_view> stored, const std::string& startRoom,
                   const std::vector<std::string>& roomIds) {
  if (!stored) return newSavedGame(startRoom);
  Json value;
  try {
    value = parseStoredJson(*stored);
  } catch (const Error&) {
    return newSavedGame(startRoom);
  }
  auto field = [&](const char* name) -> const Json* {
    auto it = value.find(name);
    return it == value.end() ? nullptr : &*it;
  };
  if (!value.is_object()) return newSavedGame(startRoom);
  const Json *version = field("version"), *room = field("room"), *flags = field("flags"), *items = field("items");
  const bool accepted = version && version->is_number() && version->get<double>() == 1 && room && room->is_string() &&
                        flags && flags->is_array() && items && items->is_array() &&
                        std::find(roomIds.begin(), roomIds.end(), room->get<std::string>()) != roomIds.end();
  return accepted ? value : newSavedGame(startRoom);
}

}  // namespace nook
