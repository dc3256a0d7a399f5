// Sun and moon positions, directions in the room frame and the sky state.
#include "world/sky.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "world/test_support.hpp"

namespace nook {
namespace {

using test::utc;

const Location kMunich{"Munich", 48.137, 11.575};

// 11:14 UTC is solar noon in Munich, whose solar clock runs 46.3 minutes ahead, so the azimuth
// comes out near 180 and the altitude can be checked by hand: 90 − 48.137 + 23.44 = 65.30 in June
// and 90 − 48.137 − 23.44 = 18.42 in December.
TEST(Sun, MatchesTheReferencePositionsInMunich) {
  struct Case {
    Millis t;
    double altitude, azimuth;
  };
  for (const Case& c : {Case{utc(2024, 6, 21, 11, 14), 65.30, 180.10}, Case{utc(2024, 12, 21, 11, 14), 18.42, 180.93}}) {
    const auto sun = sunPosition(c.t, kMunich);
    EXPECT_NEAR(sun.altitude, c.altitude, 0.005);
    EXPECT_NEAR(sun.azimuth, c.azimuth, 0.005);
  }
  // Above 15° the winter noon is `day`, not `afternoon`.
  EXPECT_EQ(skyState(utc(2024, 12, 21, 11, 14), kMunich, 180).stage, DayStage::day);
}

// One date near full and one near new catch a flipped sign in the lit share, which would give
// 0.007 and 0.988 instead.
TEST(Moon, LitShareNearFullAndNearNew) {
  EXPECT_NEAR(moonPosition(utc(2024, 6, 21, 11, 14), kMunich).lit, 0.993, 0.0005);
  EXPECT_NEAR(moonPosition(utc(2025, 1, 1), kMunich).lit, 0.012, 0.0005);
}

TEST(SkyDirection, FollowsTheRoomsFacing) {
  struct Case {
    double altitude, azimuth, facing;
    Vec3 want;
  };
  const Case cases[] = {
      {0, 180, 180, {0, 0, 1}},   // the noon sun straight ahead of a south-facing room
      {0, 180, 0, {0, 0, -1}},    // and straight behind a north-facing one
      {0, 270, 180, {1, 0, 0}},   // 90° clockwise of the facing: to the right
      {0, 90, 180, {-1, 0, 0}},
      {90, 123, 45, {0, -1, 0}},  // overhead: up is −y
      {30, 180, 180, {0, -0.5, std::sqrt(3.0) / 2}},
  };
  for (const Case& c : cases) {
    // The cosine of 90° comes out as a tiny remainder, not 0, so the overhead case needs a
    // tolerance.
    const Vec3 d = skyDirection(c.altitude, c.azimuth, c.facing);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], c.want[i], 1e-12) << c.azimuth << " facing " << c.facing;
  }
}

// A failed ASSERT returns only from this helper, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop their own loops too.
void expectSane(const SkyState& s, double latitude, Millis t) {
  const auto where = ::testing::Message() << "latitude " << latitude << " at " << t;
  for (double v : {s.sun.altitude, s.sun.azimuth, s.moon.altitude, s.moon.azimuth, s.moon.lit}) ASSERT_TRUE(std::isfinite(v)) << where;
  for (const Vec3& d : {s.sun.dir, s.moon.dir}) ASSERT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1, 1e-12) << where;
  ASSERT_TRUE(s.sun.altitude >= -90 && s.sun.altitude <= 90) << where;
  ASSERT_TRUE(s.sun.azimuth >= 0 && s.sun.azimuth < 360) << where;
  ASSERT_TRUE(s.moon.azimuth >= 0 && s.moon.azimuth < 360) << where;
  ASSERT_TRUE(s.moon.lit >= 0 && s.moon.lit <= 1) << where;
}

// The step of 7 hours shares no factor with 24, so the samples pass through every hour of the day
// in each week.
TEST(SkyState, FiniteAtEveryLatitudeIncludingThePoles) {
  for (double latitude : {-90.0, -89.9999, -66.56, 0.0, 23.44, 66.56, 89.9999, 90.0})
    for (Millis t = utc(2024, 1, 1); t < utc(2025, 1, 1); t += 7 * kHourMs) {
      ASSERT_NO_FATAL_FAILURE(expectSane(skyState(t, {"", latitude, -179.5}, 17), latitude, t));
    }
}

// Near the point below the body its altitude reaches 90°, where asin's argument can round past 1.
TEST(SkyState, FiniteWithTheSunOrTheMoonAtTheZenith) {
  const Millis t = utc(2024, 3, 3, 7, 30);
  for (bool moon : {false, true}) {
    double best = -90, bestLat = 0, bestLon = 0;
    // ±30° of latitude holds both points: the sun's declination stays within 23.44° and the moon's
    // within 23.44 + 5.13 = 28.57°.
    for (double lat = -30; lat <= 30; lat += 1)
      for (double lon = -180; lon < 180; lon += 1) {
        const double a = moon ? moonPosition(t, {"", lat, lon}).altitude : sunPosition(t, {"", lat, lon}).altitude;
        if (a > best) best = a, bestLat = lat, bestLon = lon;
      }
    // Closer and closer around the highest point found.
    for (double span : {1.0, 0.02, 0.0004}) {
      // The centre is copied because the best point moves during the scan and would drag the loop
      // bounds along. Each span equals the step of the pass before it: 1 / 50 = 0.02, then 0.02 /
      // 50 = 0.0004.
      const double centreLat = bestLat, centreLon = bestLon;
      for (double lat = centreLat - span; lat <= centreLat + span; lat += span / 50)
        for (double lon = centreLon - span; lon <= centreLon + span; lon += span / 50) {
          const SkyState s = skyState(t, {"", lat, lon}, 0);
          ASSERT_NO_FATAL_FAILURE(expectSane(s, lat, t));
          const double a = moon ? s.moon.altitude : s.sun.altitude;
          if (a > best) best = a, bestLat = lat, bestLon = lon;
        }
    }
    // Shows that the search came within 0.001° of the zenith; otherwise the checks above could
    // pass without reaching the rounding case.
    EXPECT_GT(best, 89.999) << (moon ? "moon" : "sun");
  }
}

// At 78.2° north the June sun bottoms out at 78.2 + 23.44 − 90 = 11.64°. In December it peaks at
// −11.64°, just above the −12° bound, so dawn or dusk appears around noon.
TEST(SkyState, MidnightSunAndPolarNight) {
  const Location north{"", 78.2, 15.6};
  for (Millis t = utc(2024, 6, 21); t < utc(2024, 6, 22); t += 10 * 60000) {
    const auto s = skyState(t, north, 0);
    EXPECT_GT(s.sun.altitude, 0);
    EXPECT_NE(s.stage, DayStage::night);
  }
  for (Millis t = utc(2024, 12, 21); t < utc(2024, 12, 22); t += 10 * 60000) {
    const auto s = skyState(t, north, 0);
    EXPECT_LT(s.sun.altitude, -4);
    EXPECT_TRUE(s.stage == DayStage::night || s.stage == DayStage::dawn || s.stage == DayStage::dusk);
  }
}

TEST(SkyState, StageRisesInTheMorningAndSetsInTheEvening) {
  // Munich, 21 June 2024: sunrise near 03:15 UTC, sunset near 19:15 UTC.
  EXPECT_EQ(skyState(utc(2024, 6, 21, 3, 15), kMunich, 180).stage, DayStage::sunrise);
  // About as far from solar noon as the sunrise case, so the altitudes nearly match and the probe
  // 10 minutes on tells the two stages apart.
  EXPECT_EQ(skyState(utc(2024, 6, 21, 19, 15), kMunich, 180).stage, DayStage::sunset);
  EXPECT_EQ(skyState(utc(2024, 6, 21, 23, 0), kMunich, 180).stage, DayStage::night);
}

TEST(SkyState, JsonNamesEveryField) {
  const Json j = skyStateToJson(skyState(utc(2024, 6, 21, 11, 14), kMunich, 180));
  EXPECT_EQ(j["stage"], "day");
  EXPECT_NEAR(j["sun"]["altitude"].get<double>(), 65.30, 0.005);
  EXPECT_EQ(j["sun"]["dir"].size(), 3u);
  EXPECT_TRUE(j["moon"].contains("lit"));
  EXPECT_EQ(j["moon"]["dir"].size(), 3u);
}

}  // namespace
}  // namespace nook
