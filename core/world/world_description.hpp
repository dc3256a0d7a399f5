#pragma once
// The world file: where the room is, the seasons by date, the monthly climate, the weather
// presets and the outside objects seen through the window.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "content/json.hpp"
#include "content/schema.hpp"
#include "content/value_types.hpp"
#include "room/room_description.hpp"
#include "world/clock.hpp"
#include "world/season.hpp"
#include "world/weather_record.hpp"

namespace nook {

// Twelve monthly values each, January first.
struct Climate {
  std::array<double, 12> temperature{};  // °C
  std::array<double, 12> wet{};          // share of wet weather, 0 … 1
  std::array<double, 12> wind{};         // mean wind, m/s
};

struct WeatherPreset {
  std::optional<LocalText> label;
  WeatherRecord weather;  // never a temperature: the live one stays
};

struct WeatherBlock {
  std::string initial;
  // Key order is the order of the weighted draw, and the first preset is the fallback.
  schema::OrderedMap<WeatherPreset> presets;
};

struct WorldDescription {
  Location location;
  std::vector<Season> seasons;
  Climate climate;
  WeatherBlock weather;
  // Outside objects in the room-object format, in the world frame (x west, y down, z south).
  std::vector<RoomObject> objects;
};

const schema::Schema<WorldDescription>& worldDescriptionSchema();
schema::Schema<WeatherPreset> weatherPresetSchema();

// What the settings rules know of a world.
struct WorldSummary {
  std::vector<std::string> seasons;  // names, in file order
  std::vector<std::string> presets;  // weather preset names, in key order
  std::string initialWeather;
};
WorldSummary worldSummaryOf(const WorldDescription& world);

}  // namespace nook
