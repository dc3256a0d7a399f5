/*
 * Works out the weather for an instant purely from the time, climate, presets and place, so the
 * same arguments give the same record and nothing is carried from call to call. Time is cut into
 * slots, some of which start a new spell; each spell draws one preset by hashed chance, weighted
 * by the month's climate. The live record fades from the previous spell's preset into the current
 * one, then adds daily temperature, showers and noise. An optional override is laid on last, field
 * by field, and the wind can be turned into a room vector.
 */
#include "world/weather.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/error.hpp"

namespace nook {
namespace {

// The climate wind that leaves a preset's speed unscaled; a monthly value of 6.2 doubles it.
constexpr double kMeanWind = 3.1;
constexpr double kDailySwing = 4;
constexpr double kShowerHours = 3;
constexpr double kDryBreak = 0.3;
constexpr double kStormAbove = 14;
// Below this precipitation turns to snow and above kRainAbove to rain; from 1° to 4° the preset's
// own kind stands. One degree higher, at 2°, lies the bound for cold draws and lasting snow cover.
constexpr double kSnowBelow = 1;
constexpr double kRainAbove = 4;
constexpr double kFogBelow = 8;

// Floor instead of truncation, so negative values also count upward: −0.25 gives 0.75.
double fract(double y) { return y - std::floor(y); }
double smoothstep(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}
double lerp(double a, double b, double u) { return a + (b - a) * u; }

// A preset's weight in the draw, by its name; presets of other names take an even share.
double weightOf(const std::string& name, double temperature, double wet, double wind) {
  const bool cold = temperature < kSnowBelow + 1;
  // At a wetness of 0.5 in mild air, clear weighs 1.1, cloudy 1 and rainy 6 × 0.25 = 1.5. In the
  // cold, snowy takes the 1.5 and rainy drops to 0.2.
  double w = 0.5;
  if (name == "clear") w = 2.2 * (1 - wet);
  else if (name == "cloudy") w = 1;
  else if (name == "rainy") w = cold ? 0.2 : 6 * wet * wet;
  else if (name == "snowy") w = cold ? 6 * wet * wet : 0;
  else if (name == "stormy") w = temperature > kStormAbove ? 0.3 : 0;
  else if (name == "windy") w = std::max(0.0, wind - 2.5) * 0.8;
  else if (name == "foggy") w = temperature < kFogBelow ? 0.6 : 0.1;
  // A wetness above 1 would make clear negative, and a negative weight would upset the running
  // subtraction in presetDrawnFor.
  return std::max(0.0, w);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building blocks

double weatherHash(double x) { return fract(std::sin(127.1 * x + 311.7) * 43758.5453); }

// Smooth noise from 0 to 1: hashed values sit at every multiple of `hours` and are eased between,
// so halfway through a step the result is their mean. The seed shifts the lattice by 1013 points,
// which keeps the separate uses from moving together.
double timeNoise(Millis t, double hours, double seed) {
  const double r = static_cast<double>(t) / (hours * kHourMs);
  const double i = std::floor(r);
  const double a = smoothstep(r - i);
  return weatherHash(i + 1013 * seed) * (1 - a) + weatherHash(i + 1 + 1013 * seed) * a;
}

// A table value is reached at the end of the preceding month: 31 January already gives February's
// value, and 1 February is 1/31 of the way on to March. December runs on into January.
double monthlyValue(const std::array<double, 12>& table, Millis t) {
  const UtcDate date = utcDateOf(t);
  const int m = date.month - 1;
  return lerp(table[m], table[(m + 1) % 12], date.day / 31.0);
}

// Division truncates toward zero, so instants before 1970 need one less: −1 ms lies in slot −1,
// not 0.
std::int64_t slotOf(Millis t) {
  const std::int64_t s = t / kSlotMs;
  return (t % kSlotMs != 0 && t < 0) ? s - 1 : s;
}

// Multiples of kMaxSlots cap the length of a spell; other slots start one with a chance of about a
// quarter, fixed by the hash.
bool isChangeSlot(std::int64_t slot) {
  return slot % kMaxSlots == 0 || weatherHash(0.731 * static_cast<double>(slot) + 17) < 0.25;
}

std::int64_t changeSlotOf(std::int64_t slot) {
  while (!isChangeSlot(slot)) --slot;  // at most 7 steps: every multiple of 8 is one
  return slot;
}

const schema::OrderedMap<WeatherPreset>::Entry& presetDrawnFor(std::int64_t c, const Climate& climate,
                                                                const schema::OrderedMap<WeatherPreset>& presets) {
  // The climate is read at the spell's start, not at the current instant, so the draw cannot
  // change midway through the spell.
  const Millis start = c * kSlotMs;
  const double temperature = monthlyValue(climate.temperature, start);
  const double wet = monthlyValue(climate.wet, start);
  const double wind = monthlyValue(climate.wind, start);
  double sum = 0;
  for (const auto& [name, _] : presets) sum += weightOf(name, temperature, wet, wind);
  // With weights 1.1, 1 and 1.5 and a hash of 0.5, x starts at 1.8, falls to 0.7 and then to −0.3,
  // which picks the second preset. The order of the presets therefore affects the draw.
  double x = weatherHash(1.913 * static_cast<double>(c) + 5) * (sum > 0 ? sum : 1);
  for (const auto& entry : presets) {
    x -= weightOf(entry.first, temperature, wet, wind);
    // Strictly below 0, so a preset of weight 0 is passed over even when x is exactly 0.
    if (x < 0) return entry;
  }
  // Reached when all weights are 0 or rounding leaves x at 0 or above; presets must not be empty
  // here.
  return *presets.begin();
}

// ---------------------------------------------------------------------------------------------
// Live weather

WeatherRecord liveWeather(Millis t, const Climate& climate, const schema::OrderedMap<WeatherPreset>& presets,
                          const Location& where) {
  if (presets.empty()) throw Error("live weather needs presets");
  const std::int64_t c = changeSlotOf(slotOf(t));
  const WeatherRecord& current = presetDrawnFor(c, climate, presets).second.weather;
  // Slot c − 1 is the last of the previous spell; walking back from it finds the slot that spell
  // was drawn for.
  const WeatherRecord& previous = presetDrawnFor(changeSlotOf(c - 1), climate, presets).second.weather;
  // The fade starts with the spell; smoothstep clamps, so u stays at 1 once kChangeMs has passed.
  const double u = smoothstep(static_cast<double>(t - c * kSlotMs) / kChangeMs);
  const WeatherRecord base = blendWeather(previous, current, u);

  const double hour = localSolarHour(t, where);
  // The daily sine is lowest at 3 and highest at 15 solar time, 4° either side of the monthly
  // value; the slow noise adds up to 2° either way.
  const double temperature = monthlyValue(climate.temperature, t) +
                             kDailySwing * std::sin((hour - 9) / 24 * 2 * std::numbers::pi) +
                             (timeNoise(t, 48, 4) - 0.5) * 4;

  // Precipitation comes in showers with dry breaks.
  const double shower = timeNoise(t, kShowerHours, 3);
  // A preset intensity of 0.5 under shower noise of 0.6 gives 0.5 × 1.0 = 0.5; noise of 0.3 or
  // less gives a dry break.
  const double amount =
      base.intensity > 0 && shower > kDryBreak ? std::clamp(base.intensity * (0.4 + shower), 0.1, 1.0) : 0;
  Precip kind = amount > 0 ? base.precip : Precip::none;
  if (kind != Precip::none) {
    if (temperature < kSnowBelow) kind = Precip::snow;
    else if (temperature > kRainAbove) kind = Precip::rain;
  }
  const double fogFactor = hour > 4 && hour < 11 ? 1 : 0.4;

  WeatherRecord w;
  w.cover = std::clamp(base.cover + (timeNoise(t, 6, 2) - 0.5) * 0.2, 0.0, 1.0);
  w.clouds = base.clouds;
  w.precip = kind;
  w.intensity = kind == Precip::none ? 0 : amount;
  w.fog = std::clamp(base.fog * fogFactor, 0.0, 1.0);
  w.temperature = temperature;
  // Below 2° falling snow lifts the cover to at least its own strength: 0.3 with snowfall of 0.6
  // becomes 0.6.
  w.snowCover = temperature < kSnowBelow + 1 ? std::max(base.snowCover, kind == Precip::snow ? amount : 0.0)
                                             : base.snowCover / 2;
  w.wind.speed = base.wind.speed * (monthlyValue(climate.wind, t) / kMeanWind) * (0.7 + 0.6 * timeNoise(t, 5, 8));
  // The direction sways up to 30° either way. Adding 360 keeps fmod's argument positive: 10 − 30
  // becomes 340, not −20.
  w.wind.from = std::fmod(base.wind.from + (timeNoise(t, 10, 9) - 0.5) * 60 + 360, 360.0);
  return w;
}

WeatherRecord defaultWeather() {
  WeatherRecord w;
  w.cover = 0;
  w.clouds = CloudKind::cumulus;
  w.precip = Precip::none;
  w.intensity = 0;
  w.fog = 0;
  w.temperature = 12;
  w.snowCover = 0;
  w.wind = {3, 250};
  return w;
}

// ---------------------------------------------------------------------------------------------
// Blend and change

WeatherRecord blendWeather(const WeatherRecord& a, const WeatherRecord& b, double u) {
  const bool samePrecip = a.precip == b.precip;
  WeatherRecord w;
  // Between different kinds the first fades out by the midpoint and the second grows from there,
  // so the kind switches at intensity 0. Rain of 0.8 turning to snow of 0.6 is rain of 0.4 at u =
  // 0.25 and snow of 0.3 at 0.75.
  if (samePrecip) w.intensity = lerp(a.intensity, b.intensity, u);
  else w.intensity = u < 0.5 ? a.intensity * (1 - 2 * u) : b.intensity * (2 * u - 1);
  w.precip = samePrecip || u >= 0.5 ? b.precip : a.precip;
  w.clouds = u < 0.5 ? a.clouds : b.clouds;
  w.cover = lerp(a.cover, b.cover, u);
  w.fog = lerp(a.fog, b.fog, u);
  w.snowCover = lerp(a.snowCover, b.snowCover, u);
  w.wind.speed = lerp(a.wind.speed, b.wind.speed, u);
  // The shorter way round, from −180 up to but not including 180: from 350 to 10 is −340, then 200
  // after the shift and wrap, so +20.
  const double delta = std::fmod(std::fmod(b.wind.from - a.wind.from, 360.0) + 540, 360.0) - 180;
  w.wind.from = std::fmod(a.wind.from + delta * u + 360, 360.0);
  // With only one temperature known there is nothing to blend, so that one holds throughout.
  if (a.temperature && b.temperature) w.temperature = lerp(*a.temperature, *b.temperature, u);
  else w.temperature = b.temperature ? b.temperature : a.temperature;
  return w;
}

// Wind and temperature are not compared, so a change in them alone does not count.
bool noticeablyChanged(const WeatherRecord& c, const WeatherRecord& last) {
  return c.precip != last.precip || c.clouds != last.clouds || std::abs(c.cover - last.cover) > 0.02 ||
         std::abs(c.fog - last.fog) > 0.02 || std::abs(c.intensity - last.intensity) > 0.05 ||
         std::abs(c.snowCover - last.snowCover) > 0.05;
}

// ---------------------------------------------------------------------------------------------
// Override

const schema::Schema<WeatherOverride>& weatherOverrideSchema() {
  using namespace schema;
  static const Schema<WeatherOverride> schema =
      object<WeatherOverride>()
          .optional("cover", &WeatherOverride::cover, fraction())
          .optional("clouds", &WeatherOverride::clouds, cloudKindSchema())
          .optional("precip", &WeatherOverride::precip, precipSchema())
          .optional("intensity", &WeatherOverride::intensity, fraction())
          .optional("fog", &WeatherOverride::fog, fraction())
          .optional("snowCover", &WeatherOverride::snowCover, fraction())
          .optional("temperature", &WeatherOverride::temperature, number())
          .field("wind", &WeatherOverride::wind, windOverrideSchema(), WindOverride{})
          .build();
  return schema;
}

schema::Schema<WindOverride> windOverrideSchema() {
  using namespace schema;
  return object<WindOverride>()
      .optional("speed", &WindOverride::speed, nonNegativeNumber())
      .optional("from", &WindOverride::from, numberInRange(0, 360))
      .build();
}

// Only fields set in `given` replace those in `current`; an unset field keeps its earlier
// override, so nothing can be cleared this way.
WeatherOverride overrideWith(std::optional<WeatherOverride> current, const WeatherOverride& given) {
  WeatherOverride o = overrideWind(current, given.wind);
  auto take = [](auto& into, const auto& from) {
    if (from) into = from;
  };
  take(o.cover, given.cover);
  take(o.clouds, given.clouds);
  take(o.precip, given.precip);
  take(o.intensity, given.intensity);
  take(o.fog, given.fog);
  take(o.snowCover, given.snowCover);
  take(o.temperature, given.temperature);
  return o;
}

WeatherOverride overrideWith(std::optional<WeatherOverride> current, const WeatherRecord& r) {
  // The values follow the member order of WeatherOverride. A record without a temperature leaves
  // the current override's temperature in place.
  return overrideWith(std::move(current), WeatherOverride{r.cover, r.clouds, r.precip, r.intensity, r.fog,
                                                          r.snowCover, r.temperature, {r.wind.speed, r.wind.from}});
}

WeatherOverride overrideWind(std::optional<WeatherOverride> current, const WindOverride& wind) {
  WeatherOverride o = current.value_or(WeatherOverride{});
  if (wind.speed) o.wind.speed = wind.speed;
  if (wind.from) o.wind.from = wind.from;
  return o;
}

// Fields apply independently: overriding only precip keeps the live intensity, which is 0 in a dry
// break.
WeatherRecord applyOverride(WeatherRecord w, const std::optional<WeatherOverride>& over) {
  if (!over) return w;
  const WeatherOverride& o = *over;
  if (o.cover) w.cover = *o.cover;
  if (o.clouds) w.clouds = *o.clouds;
  if (o.precip) w.precip = *o.precip;
  if (o.intensity) w.intensity = *o.intensity;
  if (o.fog) w.fog = *o.fog;
  if (o.snowCover) w.snowCover = *o.snowCover;
  if (o.temperature) w.temperature = o.temperature;
  if (o.wind.speed) w.wind.speed = *o.wind.speed;
  if (o.wind.from) w.wind.from = *o.wind.from;
  return w;
}

WeatherRecord currentWeather(const WorldDescription* world, Millis calendar, const Location& where,
                             const std::optional<WeatherOverride>& over) {
  const WeatherRecord live =
      world ? liveWeather(calendar, world->climate, world->weather.presets, where) : defaultWeather();
  return applyOverride(live, over);
}

// ---------------------------------------------------------------------------------------------
// Wind

Vec3 windVector(const WeatherRecord& w, double facing) {
  // `from` is where the wind comes from, so 180 turns it to where it blows, in the same room frame
  // as skyDirection. A west wind (270) in a room facing 180 gives 270, thus −x, to the left.
  const double toward = (w.wind.from + 180 - facing) * std::numbers::pi / 180;
  return {std::sin(toward) * w.wind.speed, 0, std::cos(toward) * w.wind.speed};
}

}  // namespace nook
