#pragma once
// A room description. For now it holds the room file as checked JSON and its validated scripts;
// the geometry, lights, switches, seats and views are read as the renderer comes to use them.
#include <vector>

#include "content/json.hpp"
#include "content/schema.hpp"
#include "game/room_scripts.hpp"

namespace nook {

struct RoomDescription {
  Json file;
  std::vector<RoomScript> scripts;
};

const schema::Schema<RoomDescription>& roomDescriptionSchema();

}  // namespace nook
