#pragma once
// The loaded bundle: everything a start-up uses, built once and never changed.
#include <map>
#include <optional>
#include <string>

#include "cat/cat_description.hpp"
#include "content/game_description.hpp"
#include "content/json.hpp"
#include "content/locale.hpp"
#include "content/manifest.hpp"
#include "content/palette.hpp"
#include "content/png.hpp"
#include "room/room_description.hpp"
#include "world/world_description.hpp"

namespace nook {

struct LoadedBundle {
  Manifest manifest;
  GameDescription game;
  Palette palette;
  std::optional<CatDescription> cat;  // absent when the game names no cat file
  std::optional<WorldDescription> world;
  schema::OrderedMap<MessageTree> messages;  // locale tag -> message tree
  std::map<std::string, Image> textures;  // bundle path -> decoded image
  schema::OrderedMap<RoomDescription> rooms;  // room id -> room description
};

}  // namespace nook
