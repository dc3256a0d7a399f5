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

namespace {

// The stored record when reading accepts it.
std::optional<Json> acceptedRecord(std::optional<std::string_view> stored, const std::vector<std::string>& roomIds) {
  if (!stored) return std::nullopt;
  Json value;
  try {
    value = parseStoredJson(*stored);
  } catch (const Error&) {
    return std::nullopt;
  }
  if (!value.is_object()) return std::nullopt;
  auto field = [&](const char* name) -> const Json* {
    auto it = value.find(name);
    return it == value.end() ? nullptr : &*it;
  };
  const Json *version = field("version"), *room = field("room"), *flags = field("flags"), *items = field("items");
  const bool accepted = version && version->is_number() && version->get<double>() == 1 && room && room->is_string() &&
                        flags && flags->is_array() && items && items->is_array() &&
                        std::find(roomIds.begin(), roomIds.end(), room->get<std::string>()) != roomIds.end();
  if (!accepted) return std::nullopt;
  return value;
}

bool listHolds(const Json& list, const Json& x) {
  return list.is_array() && std::find(list.begin(), list.end(), x) != list.end();
}

// `target`'s list without what `before` had and `after` lost, then with what `after` gained.
Json mergeList(const Json& target, const Json& before, const Json& after) {
  Json out = Json::array();
  for (const Json& x : target) {
    if (!(listHolds(before, x) && !listHolds(after, x))) out.push_back(x);
  }
  if (after.is_array()) {
    for (const Json& x : after) {
      if (!listHolds(before, x) && !listHolds(out, x)) out.push_back(x);
    }
  }
  return out;
}

const Json& fieldOr(const Json& record, const std::string& key, const Json& absent) {
  auto it = record.find(key);
  return it == record.end() ? absent : *it;
}

}  // namespace

Json readSavedGame(std::optional<std::string_view> stored, const std::string& startRoom,
                   const std::vector<std::string>& roomIds) {
  std::optional<Json> value = acceptedRecord(stored, roomIds);
  return value ? std::move(*value) : newSavedGame(startRoom);
}

Json mergeSavedGame(const Json& before, const Json& after, std::optional<std::string_view> stored,
                    const std::vector<std::string>& roomIds) {
  std::optional<Json> target = acceptedRecord(stored, roomIds);
  if (!target || !before.is_object() || !after.is_object()) return after;
  Json& out = *target;
  const Json absent;  // null stands for a field the record lacks
  for (const auto& [key, value] : after.items()) {
    const Json& was = fieldOr(before, key, absent);
    if (key == "flags" || key == "items") out[key] = mergeList(fieldOr(out, key, Json::array()), was, value);
    else if (value != was || !before.contains(key)) out[key] = value;
  }
  for (const auto& [key, value] : before.items()) {
    if (!after.contains(key)) out.erase(key);
  }
  return out;
}

}  // namespace nook
