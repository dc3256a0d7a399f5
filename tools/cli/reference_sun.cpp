/*
 * Works out the sun's apparent position from polynomials in time, then turns it into altitude and
 * azimuth for a place. Two day counts run side by side: the ephemeris day drives the sun's own
 * motion, the universal day the earth's rotation. Trigonometry is done in radians, and every
 * returned angle is in degrees.
 */
#include "cli/reference_sun.hpp"

#include <cmath>
#include <numbers>

namespace nook::cli {
namespace {

constexpr double kRad = std::numbers::pi / 180;

// fmod keeps the sign of its input, so -30 stays -30 and needs the added turn to become 330; 725
// gives 5.
double wrap360(double x) {
  const double r = std::fmod(x, 360.0);
  return r < 0 ? r + 360 : r;
}

// ΔT = TT − UT in seconds, for years 2005 to 2050.
double deltaT(double year) {
  // For 2020, y is 20 and the sum is 62.92 + 6.44 + 2.24, about 71.6 seconds.
  const double y = year - 2000;
  return 62.92 + 0.32217 * y + 0.005589 * y * y;
}

}  // namespace

ReferenceSun referenceSunAt(double jde, double jd, const Location& where) {
  // Julian centuries since the epoch J2000.0.
  const double T = (jde - 2451545) / 36525;
  const double l0 = 280.46646 + 36000.76983 * T + 0.0003032 * T * T;
  const double m = (357.52911 + 35999.05029 * T - 0.0001537 * T * T) * kRad;
  const double c = (1.914602 - 0.004817 * T - 0.000014 * T * T) * std::sin(m) +
                   (0.019993 - 0.000101 * T) * std::sin(2 * m) + 0.000289 * std::sin(3 * m);
  const double omega = (125.04 - 1934.136 * T) * kRad;
  const double lambda = l0 + c - 0.00569 - 0.00478 * std::sin(omega);
  const double eps0 = 23 + 26.0 / 60 + 21.448 / 3600 - (46.8150 * T + 0.00059 * T * T - 0.001813 * T * T * T) / 3600;
  const double eps = (eps0 + 0.00256 * std::cos(omega)) * kRad;
  const double lr = lambda * kRad;
  // atan2 keeps the quadrant, which a plain arctangent of the quotient would lose.
  const double ra = std::atan2(std::cos(eps) * std::sin(lr), std::cos(lr));
  const double dec = std::asin(std::sin(eps) * std::sin(lr));

  // Nutation in longitude (arcseconds, the leading terms), for the equation of the equinoxes.
  const double moonL = (218.3165 + 481267.8813 * T) * kRad;
  const double dpsi = -17.20 * std::sin(omega) - 1.32 * std::sin(2 * l0 * kRad) - 0.23 * std::sin(2 * moonL) +
                      0.21 * std::sin(2 * omega);
  const double Tu = (jd - 2451545) / 36525;
  const double mean = 280.46061837 + 360.98564736629 * (jd - 2451545) + 0.000387933 * Tu * Tu - Tu * Tu * Tu / 38710000;
  const double theta = wrap360(mean + dpsi / 3600 * std::cos(eps));

  // Hour angle, zero when the sun crosses the meridian; longitude is added, so east counts as
  // positive.
  const double h = (theta + where.longitude) * kRad - ra;
  const double phi = where.latitude * kRad;
  double altitude = std::asin(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(h)) / kRad;
  altitude -= 8.794 / 3600 * std::cos(altitude * kRad);  // seen from the surface, not the centre
  const double azimuth =
      wrap360(std::atan2(std::sin(h), std::cos(h) * std::sin(phi) - std::tan(dec) * std::cos(phi)) / kRad + 180);
  return {wrap360(lambda), wrap360(ra / kRad), dec / kRad, theta, altitude, azimuth};
}

ReferenceSun referenceSun(Millis t, const Location& where) {
  const double jd = julianDate(t);
  // An approximate year is enough, since the correction changes by less than a second per year in
  // its range.
  const double year = 2000 + (jd - 2451545) / 365.25;
  return referenceSunAt(jd + deltaT(year) / 86400, jd, where);
}

}  // namespace nook::cli
