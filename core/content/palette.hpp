#pragma once
// The palette: the base colours everything in the room is painted from, the colours and light of
// each day stage, and the lamps' lighting defaults.
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/schema.hpp"
#include "content/value_types.hpp"

namespace nook {

struct BaseColour {
  std::string name;
  std::string hex;
  bool emissive = false;
  bool outdoor = false;
};

struct SunLight {
  double power = 0;
};

struct TimeRecord {
  double ambient = 0;
  SunLight sun;
  bool stars = false;
  Vec3 outdoor{};
  std::array<Vec3, 4> tints{};
  schema::OrderedMap<std::string> colors;  // colour name -> hex colour
};

struct Lighting {
  double power = 0;
  double reach = 0;
  double wrap = 0;
  double blocked = 0;
  double edge = 0;
  double bias = 0;
};

struct Palette {
  std::vector<BaseColour> bases;
  std::array<TimeRecord, 8> times{};  // by DayStage
  Lighting lighting;
  DayStage defaultTime = DayStage::night;

  const TimeRecord& time(DayStage stage) const { return times[static_cast<std::size_t>(stage)]; }
  // Colour name -> index in bases; descriptions refer to colours by name, materials by index.
  std::optional<std::size_t> indexOf(const std::string& name) const;

  std::map<std::string, std::size_t> index;  // derived from bases when read
};

// Tinted bases count four colours (one per tint), emissive ones one.
std::size_t paletteColourCount(const std::vector<BaseColour>& bases);
inline constexpr std::size_t kMaxPaletteColours = 256;

const schema::Schema<Palette>& paletteSchema();

}  // namespace nook
