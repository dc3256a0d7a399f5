#pragma once
// Live weather: the same for everybody at the same moment, with no stored state and no network,
// from the monthly climate, the presets, the calendar date and the local solar time. Time is cut
// into 12-hour slots; at irregular change slots a preset is drawn by weights that the month's
// climate sets, two drawn presets blend over six hours, and smooth pseudo-random curves in time
// add showers, the daily temperature swing and variation of cover and wind.
//
// Sections: building blocks, live weather, blend and change, override, wind.
#include <cstdint>
#include <optional>
#include <string>

#include "content/schema.hpp"
#include "content/value_types.hpp"
#include "world/clock.hpp"
#include "world/weather_record.hpp"
#include "world/world_description.hpp"

namespace nook {

// ---------------------------------------------------------------------------------------------
// Building blocks

inline constexpr Millis kSlotMs = 12 * kHourMs;
inline constexpr Millis kChangeMs = 6 * kHourMs;
inline constexpr int kMaxSlots = 8;  // every slot divisible by 8 is a change slot

// h(x) = fract(sin(127.1 x + 311.7) × 43758.5453), in [0, 1).
double weatherHash(double x);
// Moves smoothly between a new value of the hash every `hours`, seeded by k.
double timeNoise(Millis t, double hours, double seed);
// The month's value of a table, drawn toward the next month's over the month.
double monthlyValue(const std::array<double, 12>& table, Millis t);

std::int64_t slotOf(Millis t);
bool isChangeSlot(std::int64_t slot);
// The nearest change slot at or before `slot`.
std::int64_t changeSlotOf(std::int64_t slot);
// The preset drawn for a change slot (key and preset), by the climate's weights at the slot's
// start; the first preset when the draw finds none. The presets must not be empty.
const schema::OrderedMap<WeatherPreset>::Entry& presetDrawnFor(std::int64_t changeSlot, const Climate& climate,
                                  const schema::OrderedMap<WeatherPreset>& presets);

// ---------------------------------------------------------------------------------------------
// Live weather

// Fails with "live weather needs presets" when there are none.
WeatherRecord liveWeather(Millis t, const Climate& climate, const schema::OrderedMap<WeatherPreset>& presets,
                          const Location& where);

// Without a world, and before the first computation.
WeatherRecord defaultWeather();

// ---------------------------------------------------------------------------------------------
// Blend and change

// From a (u = 0) to b (u = 1). Precipitation of two kinds fades one out and the other in, and
// the wind turns the shorter way round.
WeatherRecord blendWeather(const WeatherRecord& a, const WeatherRecord& b, double u);

// Whether `current` should replace what the scene shows; the wind is not part of it.
bool noticeablyChanged(const WeatherRecord& current, const WeatherRecord& lastApplied);

// ---------------------------------------------------------------------------------------------
// Override

// The wind's part of an override: each field present replaces the live one.
struct WindOverride {
  std::optional<double> speed;
  std::optional<double> from;
  bool operator==(const WindOverride&) const = default;
};

// What the user's choice lays over the live weather, field by field.
struct WeatherOverride {
  std::optional<double> cover;
  std::optional<CloudKind> clouds;
  std::optional<Precip> precip;
  std::optional<double> intensity;
  std::optional<double> fog;
  std::optional<double> snowCover;
  std::optional<double> temperature;
  WindOverride wind;
  bool operator==(const WeatherOverride&) const = default;
};

// A part of a weather record as the page gives it: only the fields present, each checked as the
// whole record checks it.
const schema::Schema<WeatherOverride>& weatherOverrideSchema();
schema::Schema<WindOverride> windOverrideSchema();

// set (given): every field present replaces the override's; the rest, above all a live
// temperature, stays as it was.
WeatherOverride overrideWith(std::optional<WeatherOverride> current, const WeatherOverride& given);
// set (record): all of the record's fields (a preset has no temperature, so an earlier one stays).
WeatherOverride overrideWith(std::optional<WeatherOverride> current, const WeatherRecord& record);
// set wind: the wind's fields present replace the override's; the rest stays.
WeatherOverride overrideWind(std::optional<WeatherOverride> current, const WindOverride& wind);
// The live weather with the override laid over it.
WeatherRecord applyOverride(WeatherRecord live, const std::optional<WeatherOverride>& over);

// The weather the room shows at `calendar` (the real instant, shifted into a chosen season):
// live weather of the world's climate, or the default weather without a world, with the
// override laid over it.
WeatherRecord currentWeather(const WorldDescription* world, Millis calendar, const Location& where,
                             const std::optional<WeatherOverride>& over);

// ---------------------------------------------------------------------------------------------
// Wind

// The wind in the room frame, m/s: toward the bearing it blows to, level with the ground.
Vec3 windVector(const WeatherRecord& w, double facing);

}  // namespace nook
