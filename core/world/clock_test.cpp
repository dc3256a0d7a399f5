// Clock and calendar: solar time, day index, seasons, day stages and time presets.
#include "world/clock.hpp"

#include <gtest/gtest.h>

#include "world/sky.hpp"
#include "world/test_support.hpp"

namespace nook {
namespace {

using test::shippedWorld;
using test::utc;

const Location kMunich{"Munich", 48.137, 11.575};

TEST(Clock, JulianDateAndLocalSolarHour) {
  EXPECT_DOUBLE_EQ(julianDate(0), 2440587.5);
  EXPECT_DOUBLE_EQ(julianDate(utc(2000, 1, 1, 12)), 2451545);
  // Munich's solar clock runs 46.3 minutes ahead of UTC.
  EXPECT_NEAR(localSolarHour(utc(2024, 6, 21), kMunich), 46.3 / 60, 1e-9);
  EXPECT_NEAR(localSolarHour(utc(2024, 6, 21), {"", 0, -180}), 12, 1e-9);
  EXPECT_NEAR(localSolarHour(utc(1969, 12, 31, 23), {"", 0, -30}), 21, 1e-9);  // before 1970 too
  EXPECT_NEAR(localSolarHour(utc(2024, 6, 21, 23, 59), {"", 0, 180}), 11 + 59.0 / 60, 1e-9);
}

TEST(Calendar, DatesAndDayIndex) {
  EXPECT_EQ(utcDateOf(utc(2024, 2, 29, 23, 59, 59)), (UtcDate{2024, 2, 29}));
  EXPECT_EQ(utcDateOf(-1), (UtcDate{1969, 12, 31}));
  EXPECT_EQ(utcMidnight(2023, 2, 29), utcMidnight(2023, 3, 1));  // a common year runs on into March
  EXPECT_EQ(dayIndex(1, 1), 0);
  EXPECT_EQ(dayIndex(2, 28), 58);
  EXPECT_EQ(dayIndex(2, 29), 59);
  EXPECT_EQ(dayIndex(3, 1), 59);
  EXPECT_EQ(dayIndex(12, 31), 364);
  EXPECT_EQ(parseMonthDay("02-29"), (MonthDay{2, 29}));
  for (const char* bad : {"02-30", "13-01", "00-10", "04-31", "3-20", "03-20 ", "03/20", "ab-cd"})
    EXPECT_FALSE(parseMonthDay(bad)) << bad;
}

std::string seasonName(Millis t, double latitude) {
  const Season* s = seasonAt(t, latitude, shippedWorld().seasons);
  return s ? s->name : "none";
}

TEST(Seasons, SeasonAtADate) {
  struct Case {
    Millis t;
    double latitude;
    const char* want;
  };
  const Case cases[] = {
      {utc(2024, 1, 1), 48, "winter"},  // before the first start: the last season of last year
      {utc(2024, 1, 1), -34, "summer"},  // moved on by 182 days to 1 July
      {utc(2024, 3, 19, 23, 59, 59), 48, "winter"},
      {utc(2024, 3, 20), 48, "spring"},  // at midnight UTC, whatever the local time of day
      {utc(2024, 7, 15), 48, "summer"},
      {utc(2024, 10, 9, 23), 48, "turning"},
      {utc(2024, 10, 10), 48, "autumn"},
      {utc(2024, 11, 27), 48, "late-autumn"},
      {utc(2024, 12, 31, 23, 59), 48, "winter"},
      {utc(2024, 7, 15), -0.0001, "winter"},
  };
  for (const Case& c : cases) EXPECT_EQ(seasonName(c.t, c.latitude), c.want) << c.t << " at " << c.latitude;
  EXPECT_EQ(seasonAt(utc(2024, 6, 1), 48, {}), nullptr);
}

TEST(Seasons, OrderedByStartWithTiesInFileOrder) {
  std::vector<Season> seasons(3);
  seasons[0].from = {6, 1}, seasons[0].name = "late";
  seasons[1].from = {2, 1}, seasons[1].name = "early";
  seasons[2].from = {2, 1}, seasons[2].name = "early-too";
  EXPECT_EQ(seasonAt(utc(2024, 1, 5), 10, seasons)->name, "late");
  EXPECT_EQ(seasonAt(utc(2024, 2, 1), 10, seasons)->name, "early-too");
  EXPECT_EQ(seasonAt(utc(2024, 6, 1), 10, seasons)->name, "late");
}

TEST(Seasons, ChosenSeasonDate) {
  const auto& seasons = shippedWorld().seasons;
  // autumn lasts 31 days from 10 October; 5 June of a common year is day 155 = 5 × 31.
  EXPECT_EQ(seasonDate(utc(2001, 6, 5, 14, 30), 48, seasons, "autumn"), utc(2001, 10, 10, 14, 30));
  EXPECT_EQ(seasonDate(utc(2001, 6, 6, 14, 30), 48, seasons, "autumn"), utc(2001, 10, 11, 14, 30));
  EXPECT_EQ(seasonDate(utc(2001, 10, 20, 8), 48, seasons, "autumn"), utc(2001, 10, 20, 8));  // already in it
  EXPECT_EQ(seasonDate(utc(2001, 6, 5), 48, seasons, "monsoon"), utc(2001, 6, 5));
  // Every day of a year, in both hemispheres and for every season: the date is in that season.
  for (double latitude : {48.0, -34.0})
    for (const Season& chosen : seasons)
      for (Millis t = utc(2024, 1, 1, 17); t < utc(2025, 1, 1); t += kDayMs) {
        const Millis d = seasonDate(t, latitude, seasons, chosen.name);
        ASSERT_EQ(seasonName(d, latitude), chosen.name) << t << " at " << latitude;
        ASSERT_EQ((d % kDayMs + kDayMs) % kDayMs, t % kDayMs);
      }
  // One season alone lasts the whole year.
  const std::vector<Season> one = {seasons[1]};
  EXPECT_EQ(seasonDate(utc(2024, 3, 1), 48, one, "summer"), utc(2024, 3, 1));
}

TEST(DayStages, BoundsAreExclusive) {
  struct Case {
    double altitude;
    bool rising;
    DayStage want;
  };
  const Case cases[] = {
      {-90, true, DayStage::night},       {-12.0001, false, DayStage::night}, {-12, true, DayStage::dawn},
      {-12, false, DayStage::dusk},       {-4.0001, true, DayStage::dawn},    {-4, true, DayStage::sunrise},
      {-4, false, DayStage::sunset},      {3.99, false, DayStage::sunset},    {4, true, DayStage::morning},
      {14.99, false, DayStage::afternoon}, {15, true, DayStage::day},         {15, false, DayStage::day},
      {90, false, DayStage::day},
  };
  for (const Case& c : cases) EXPECT_EQ(stageOf(c.altitude, c.rising), c.want) << c.altitude << ' ' << c.rising;
}

TEST(TimePresets, TableAndNow) {
  std::vector<std::string> ids;
  for (const auto& p : timePresets()) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"now", "dawn", "morning", "day", "sunset", "night"}));
  EXPECT_TRUE(findTimePreset("night")->evening);
  EXPECT_EQ(findTimePreset("noon"), nullptr);
  EXPECT_FALSE(presetInstant(utc(2024, 6, 21, 9), *findTimePreset("now"), kMunich));
}

// The local solar day that holds `now`, from its start.
Millis solarDayStart(Millis now, const Location& where) {
  const Millis offset = std::llround(longitudeOffsetMs(where));
  return (now + offset) / kDayMs * kDayMs - offset;
}

TEST(TimePresets, InstantsLieInTheirStageOnTheSameSolarDay) {
  const Millis now = utc(2024, 6, 21, 9, 41);
  const Millis start = solarDayStart(now, kMunich);
  for (const char* id : {"dawn", "morning", "day", "sunset"}) {
    const TimePreset& p = *findTimePreset(id);
    const Millis at = *presetInstant(now, p, kMunich);
    EXPECT_EQ(skyStageAt(at, kMunich), *p.stage) << id;
    EXPECT_TRUE(at >= start && at < start + kDayMs) << id;
    // The middle of the run: as far from the stage's first step as from its last.
    Millis first = at, last = at;
    while (skyStageAt(first - kPresetStepMs, kMunich) == *p.stage) first -= kPresetStepMs;
    while (skyStageAt(last + kPresetStepMs, kMunich) == *p.stage) last += kPresetStepMs;
    EXPECT_LE(std::abs((at - first) - (last - at)), kPresetStepMs) << id;
  }
  // The night preset: an hour into the evening's night.
  const Millis night = *presetInstant(now, *findTimePreset("night"), kMunich);
  EXPECT_EQ(skyStageAt(night, kMunich), DayStage::night);
  EXPECT_EQ(skyStageAt(night - kHourMs, kMunich), DayStage::night);
  EXPECT_NE(skyStageAt(night - kHourMs - kPresetStepMs, kMunich), DayStage::night);
  EXPECT_GE(night, start + 12 * kHourMs);
  // Any moment of the same solar day gives the same instant.
  EXPECT_EQ(*presetInstant(start, *findTimePreset("night"), kMunich), night);
  EXPECT_EQ(*presetInstant(start + kDayMs - 1, *findTimePreset("night"), kMunich), night);
}

TEST(TimePresets, FallBackToSolarNoonWhenTheStageNeverComes) {
  struct Case {
    Location where;
    Millis now;
    const char* preset;
  };
  const Case cases[] = {
      {{"", 60, 25}, utc(2024, 12, 21, 10), "day"},      // the winter sun stays below 15°
      {{"", 78.2, 15.6}, utc(2024, 6, 21, 10), "night"},  // midnight sun
      {{"", 78.2, 15.6}, utc(2024, 6, 21, 10), "dawn"},
      {{"", 90, 0}, utc(2024, 12, 21, 10), "morning"},  // polar night at the pole
      {{"", -90, 0}, utc(2024, 6, 21, 10), "sunset"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(*presetInstant(c.now, *findTimePreset(c.preset), c.where), solarDayStart(c.now, c.where) + 12 * kHourMs)
        << c.preset << " at " << c.where.latitude;
}

}  // namespace
}  // namespace nook
