#pragma once
// The game description: the bundle's entry, naming every other description.
#include <cstdint>
#include <optional>
#include <string>

#include "content/schema.hpp"

namespace nook {

struct Resolution {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

struct GameDescription {
  std::int64_t format = 1;
  std::string title;
  Resolution resolution;
  std::string palette;
  std::optional<std::string> cat;
  std::optional<std::string> catRoom;
  std::optional<schema::OrderedMap<std::string>> locales;
  std::optional<std::string> world;
  std::string startRoom;
  schema::OrderedMap<std::string> rooms;

  // The room the cat lives in: catRoom, else startRoom.
  const std::string& catRoomId() const { return catRoom ? *catRoom : startRoom; }
};

const schema::Schema<GameDescription>& gameDescriptionSchema();

}  // namespace nook
