#pragma once
// The world's clock and calendar: instants, the local solar time of a place, UTC calendar dates,
// the day index of a month and day, the season of an instant, the day stages and the time presets
// that stop the display clock at a typical moment of a stage.
//
// Sections: instants and constants, location, calendar, seasons, day stages, time presets.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "content/value_types.hpp"
#include "world/season.hpp"

namespace nook {

// ---------------------------------------------------------------------------------------------
// Instants and constants

// Milliseconds since 1970-01-01T00:00:00Z: the page's Date.now().
using Millis = std::int64_t;

inline constexpr Millis kHourMs = 3600000;
inline constexpr Millis kDayMs = 86400000;
inline constexpr double kUnixEpochJd = 2440587.5;
inline constexpr double kJ2000 = 2451545;
inline constexpr Millis kPresetStepMs = 300000;   // the preset search walks in 5-minute steps
inline constexpr Millis kRisingProbeMs = 600000;  // whether the sun rises: its altitude 10 minutes on
inline constexpr Millis kSouthShiftMs = 182 * kDayMs;

double julianDate(Millis t);

// ---------------------------------------------------------------------------------------------
// Location

struct Location {
  std::string name;
  double latitude = 0;   // degrees, north positive
  double longitude = 0;  // degrees, east positive
  bool operator==(const Location&) const = default;
};

// Where the room is when the bundle has no world.
Location fallbackLocation();

// East of Greenwich the solar day starts earlier: longitude / 15 hours, in milliseconds.
double longitudeOffsetMs(const Location& where);
// The local solar hour in [0, 24).
double localSolarHour(Millis t, const Location& where);

// ---------------------------------------------------------------------------------------------
// Calendar (UTC)

struct UtcDate {
  int year = 1970;
  int month = 1;  // 1 … 12
  int day = 1;    // 1 … 31
  bool operator==(const UtcDate&) const = default;
};

UtcDate utcDateOf(Millis t);
// Midnight UTC at the start of that date; a day past the month's end runs on into the next
// month, as a calendar counts on (29 February of a common year is 1 March).
Millis utcMidnight(int year, int month, int day);
// Whole days from 1 January to that month and day in a common year: 0 … 364, with 29 February
// counted as 1 March (59).
int dayIndex(int month, int day);
inline int dayIndex(const MonthDay& d) { return dayIndex(d.month, d.day); }
// The text of a first day, such as "03-20": month and day of a real date (29 February allowed).
std::optional<MonthDay> parseMonthDay(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Seasons

// The season in force at t, or none without seasons. Seasons written for the north apply half a
// year later south of the equator; a season changes at midnight UTC of its first day, and a date
// before the first start of the year lies in the last season of the previous year.
const Season* seasonAt(Millis t, double latitude, std::span<const Season> seasons);

// The instant that stands for season `name` when the settings fix one: t itself when that
// season is already in force or no season has the name; otherwise a day inside the season that
// moves on by one day each real day and wraps within the season, at t's UTC time of day.
Millis seasonDate(Millis t, double latitude, std::span<const Season> seasons, std::string_view name);

// ---------------------------------------------------------------------------------------------
// Day stages

// The stage of a sun altitude (degrees); the bounds are exclusive: −12 exactly is dawn or dusk.
DayStage stageOf(double sunAltitude, bool rising);

// The stage at t: rising when the sun stands higher 10 minutes later.
DayStage skyStageAt(Millis t, const Location& where);

// ---------------------------------------------------------------------------------------------
// Time presets

struct TimePreset {
  const char* id;
  std::optional<DayStage> stage;  // none: the real time
  bool evening;                   // the search starts at local solar noon
};

// now, dawn, morning, day, sunset, night.
std::span<const TimePreset> timePresets();
const TimePreset* findTimePreset(std::string_view id);
inline constexpr const char* kDefaultTimePreset = "sunset";

// The instant at which the display clock stands for preset p on the local solar day of `now`,
// or none for `now`. Falls back to local solar noon when the stage does not occur that day.
std::optional<Millis> presetInstant(Millis now, const TimePreset& p, const Location& where);

}  // namespace nook
