// The reference sun against printed examples, and the game's sun against the reference.
#include "cli/reference_sun.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "world/sky.hpp"

namespace nook::cli {
namespace {

TEST(ReferenceSun, MatchesPrintedExamples) {
  // 1992 October 13.0 TT: apparent longitude, right ascension and declination.
  const ReferenceSun s = referenceSunAt(2448908.5, 2448908.5, {"", 0, 0});
  EXPECT_NEAR(s.apparentLongitude, 199.90895, 0.0001);
  EXPECT_NEAR(s.rightAscension, 198.38083, 0.0001);
  EXPECT_NEAR(s.declination, -7.78507, 0.0001);
  // 1987 April 10, 0h UT: apparent sidereal time at Greenwich, 13h 10m 46.1351s.
  EXPECT_NEAR(referenceSunAt(2446895.5, 2446895.5, {"", 0, 0}).siderealTime, (13 + 10 / 60.0 + 46.1351 / 3600) * 15,
              0.0002);
}

double separation(double alt1, double az1, double alt2, double az2) {
  const Vec3 a = skyDirection(alt1, az1, 0), b = skyDirection(alt2, az2, 0);
  const double d = std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0);
  return std::acos(d) * 180 / std::numbers::pi;
}

double worstOverYear(int year, const Location& where) {
  double worst = 0;
  for (Millis t = utcMidnight(year, 1, 1); t < utcMidnight(year + 1, 1, 1); t += kHourMs + 60000) {
    const SunPosition game = sunPosition(t, where);
    const ReferenceSun ref = referenceSun(t, where);
    worst = std::max(worst, separation(game.altitude, game.azimuth, ref.altitude, ref.azimuth));
  }
  return worst;
}

// The game's sun holds its perihelion fixed at its place of 2000, so it agrees closely then and
// drifts by about 0.017° a year after.
TEST(ReferenceSun, GameSunIsCloseOverAYear) {
  for (const Location where : {Location{"", 48.137, 11.575}, Location{"", 0, -78.5}, Location{"", -33.9, 151.2}}) {
    EXPECT_LT(worstOverYear(2000, where), 0.03) << where.latitude;
    EXPECT_LT(worstOverYear(2024, where), 0.45) << where.latitude;
  }
}

}  // namespace
}  // namespace nook::cli
