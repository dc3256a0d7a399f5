#pragma once
// The saved game: the room the player is in and the flags and items of the room scripts. It stays
// JSON so that fields a newer version adds are kept and written back in their order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/json.hpp"

namespace nook {

// { version: 1, room, flags: [], items: [] }, in that field order.
Json newSavedGame(const std::string& startRoom);

// The stored text as the game will use it: the parsed record when it is an object with version
// exactly 1, a text room among `roomIds` and list flags and items; else a new saved game.
Json readSavedGame(std::optional<std::string_view> stored, const std::string& startRoom,
                   const std::vector<std::string>& roomIds);

// What a window writes when its record went from `before` to `after` while another window may
// have stored since: the stored record, when it is one that reading accepts, with this window's
// changes over it: each field it changed (the room when it moved), the flags and items it
// added (at the end, once each) and without those it removed. Another window's changes survive.
// With nothing usable stored, `after` is written as it is.
Json mergeSavedGame(const Json& before, const Json& after, std::optional<std::string_view> stored,
                    const std::vector<std::string>& roomIds);

}  // namespace nook
