/*
 * Turns instants, in milliseconds since 1970, into dates, solar hours, seasons and named times of
 * day. Everything is computed from the arguments, with no stored state and no time zone: local
 * time comes from longitude alone. Seasons are compared by day-of-year index, while presets are
 * found by stepping through a solar day and asking skyStageAt for the sun's stage. Day counts use
 * floor division so that instants before 1970 land on the right day.
 */
#include "world/clock.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "world/sky.hpp"

namespace nook {
namespace {

constexpr std::array<int, 12> kDaysBefore = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// February has 29 because a month and day without a year must accept "02-29".
constexpr std::array<int, 12> kMonthLength = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Plain division rounds toward zero, which would put -1 ms on 1 January 1970; here floorDiv(-1,
// kDayMs) is -1, the day before.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
constexpr std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1 … 12, day 1 … 31).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from 1 March, which puts the leap day last, so January and February belong
  // to the year before. For 1970-01-01 that gives year 1969, era 4 and doe 135080, and 4 * 146097
  // + 135080 - 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

UtcDate civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. The last term matters on the final day of an
  // era: doe 146096 gives 145999 / 365 = 399, where leaving it out would give 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

Millis roundedOffsetMs(const Location& where) { return std::llround(longitudeOffsetMs(where)); }

// "now" has no stage, so presetInstant returns nothing for it. The last field starts the search at
// noon; without it, night would be found in the small hours.
constexpr std::array<TimePreset, 6> kTimePresets = {{
    {"now", std::nullopt, false},
    {"dawn", DayStage::dawn, false},
    {"morning", DayStage::morning, false},
    {"day", DayStage::day, false},
    {"sunset", DayStage::sunset, false},
    {"night", DayStage::night, true},
}};

}  // namespace

double julianDate(Millis t) { return static_cast<double>(t) / kDayMs + kUnixEpochJd; }

Location fallbackLocation() { return {"", 48.137, 11.575}; }

double longitudeOffsetMs(const Location& where) { return where.longitude / 15 * kHourMs; }

double localSolarHour(Millis t, const Location& where) {
  // fmod keeps the sign of its first argument, so instants before 1970 can come out negative and
  // need a day added.
  double x = std::fmod(static_cast<double>(t) + longitudeOffsetMs(where), static_cast<double>(kDayMs));
  if (x < 0) x += kDayMs;
  const double hour = x / kHourMs;
  return hour < 24 ? hour : 0;  // a tiny negative remainder can round up to a whole day
}

UtcDate utcDateOf(Millis t) { return civilFromDays(floorDiv(t, kDayMs)); }

// Months outside 1 to 12 carry into the year: month 13 of 2024 is January 2025. Days are added to
// the first of the month, so 29 February in a common year becomes 1 March.
Millis utcMidnight(int year, int month, int day) {
  const std::int64_t y = year + floorDiv(month - 1, 12);
  const int m = static_cast<int>(floorMod(month - 1, 12)) + 1;
  return (daysFromCivil(y, m, 1) + day - 1) * kDayMs;
}

int dayIndex(int month, int day) {
  const int m = month < 1 ? 1 : month > 12 ? 12 : month;
  // 29 February falls on the index of 1 March without a special case: 31 + 28 = 59.
  return kDaysBefore[m - 1] + day - 1;
}

std::optional<MonthDay> parseMonthDay(std::string_view s) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (s.size() != 5 || !digit(s[0]) || !digit(s[1]) || s[2] != '-' || !digit(s[3]) || !digit(s[4]))
    return std::nullopt;
  const int month = (s[0] - '0') * 10 + (s[1] - '0');
  const int day = (s[3] - '0') * 10 + (s[4] - '0');
  if (month < 1 || month > 12 || day < 1 || day > kMonthLength[month - 1]) return std::nullopt;
  return MonthDay{month, day};
}

// Returns null only when there are no seasons. With starts at indexes 59 and 334, index 10
// precedes both, so the season from 334 still holds from the year before.
const Season* seasonAt(Millis t, double latitude, std::span<const Season> seasons) {
  if (latitude < 0) t += kSouthShiftMs;
  const UtcDate date = utcDateOf(t);
  const int i = dayIndex(date.month, date.day);
  // Over the seasons ordered by start (ties in file order): the last that has begun, else the
  // last of all. Found in one pass, as this runs every frame.
  const Season* begun = nullptr;
  const Season* last = nullptr;
  int begunStart = -1, lastStart = -1;
  for (const Season& s : seasons) {
    const int start = dayIndex(s.from);
    if (start <= i && start >= begunStart) begun = &s, begunStart = start;
    if (start >= lastStart) last = &s, lastStart = start;
  }
  return begun ? begun : last;
}

Millis seasonDate(Millis t, double latitude, std::span<const Season> seasons, std::string_view name) {
  if (const Season* now = seasonAt(t, latitude, seasons); !now || now->name == name) return t;
  // In the order of starts (ties in file order), the first season of that name and the one after
  // it, wrapping to the first: found without building the order, as this runs every frame.
  using Key = std::pair<int, std::size_t>;
  auto key = [&](std::size_t i) { return Key{dayIndex(seasons[i].from), i}; };
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < seasons.size(); ++i)
    if (seasons[i].name == name && (!found || key(i) < key(*found))) found = i;
  if (!found) return t;
  std::optional<std::size_t> after, first;
  for (std::size_t i = 0; i < seasons.size(); ++i) {
    if (!first || key(i) < key(*first)) first = i;
    if (key(*found) < key(i) && (!after || key(i) < key(*after))) after = i;
  }
  const Season& o = seasons[*found];
  const Season& next = seasons[after.value_or(*first)];

  const int year = utcDateOf(t).year;
  const Millis lower = utcMidnight(year, o.from.month, o.from.day);
  Millis upper = utcMidnight(year, next.from.month, next.from.day);
  // A season that runs over New Year ends in the next year: 1 December to 1 March is 90 days in a
  // common year. A lone season is its own successor and so spans a whole year.
  if (upper <= lower) upper = utcMidnight(year + 1, next.from.month, next.from.day);
  std::int64_t length = std::llround(static_cast<double>(upper - lower) / kDayMs);
  if (length == 0) length = 365;

  const std::int64_t dayOfYear = floorDiv(t - utcMidnight(year, 1, 1), kDayMs);
  const std::int64_t shift = latitude < 0 ? 182 : 0;
  // The day of the year, wrapped by the season's length, picks the day: day 200 in a 90-day season
  // lands 20 days after its start. The southern shift answers the one seasonAt adds, and the time
  // of day is kept.
  return lower + (floorMod(dayOfYear, length) - shift) * kDayMs + floorMod(t, kDayMs);
}

DayStage stageOf(double altitude, bool rising) {
  if (altitude < -12) return DayStage::night;
  if (altitude < -4) return rising ? DayStage::dawn : DayStage::dusk;
  if (altitude < 4) return rising ? DayStage::sunrise : DayStage::sunset;
  if (altitude < 15) return rising ? DayStage::morning : DayStage::afternoon;
  return DayStage::day;
}

DayStage skyStageAt(Millis t, const Location& where) {
  const double now = sunPosition(t, where).altitude;
  const double later = sunPosition(t + kRisingProbeMs, where).altitude;
  return stageOf(now, later > now);
}

std::span<const TimePreset> timePresets() { return kTimePresets; }

const TimePreset* findTimePreset(std::string_view id) {
  for (const auto& p : kTimePresets)
    if (id == p.id) return &p;
  return nullptr;
}

std::optional<Millis> presetInstant(Millis now, const TimePreset& p, const Location& where) {
  if (!p.stage) return std::nullopt;
  const Millis offset = roundedOffsetMs(where);
  // Midnight is solar: at longitude 11.575 the offset is 46 min 18 s, so the day starts at
  // 23:13:42 UTC.
  const Millis dayStart = floorDiv(now + offset, kDayMs) * kDayMs - offset;
  const Millis end = dayStart + kDayMs;
  std::optional<Millis> first, last;
  for (Millis t = dayStart + (p.evening ? 12 * kHourMs : 0); t < end; t += kPresetStepMs) {
    if (skyStageAt(t, where) == *p.stage) {
      if (!first) first = t;
      last = t;
    } else if (first) {
      break;
    }
  }
  // At high latitudes a stage may not occur on a given day; solar noon stands in for it.
  if (!first) return dayStart + 12 * kHourMs;
  // An hour into the run, but not past its last step: a run from 23:30 to 23:50 gives 23:50. Other
  // presets take the middle of their run.
  if (p.evening) return std::min(*first + kHourMs, *last);
  return (*first + *last) / 2;
}

}  // namespace nook
