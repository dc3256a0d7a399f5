#include "world/sky.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/schema.hpp"

namespace nook {
namespace {

constexpr double kRad = std::numbers::pi / 180;

double wrap360(double x) {
  const double r = std::fmod(x, 360.0);
  return r < 0 ? r + 360 : r;
}

// Rounding can carry the argument of asin just past ±1 for a body at the zenith or a pole, which
// would give NaN.
double asinDeg(double x) { return std::asin(std::clamp(x, -1.0, 1.0)) / kRad; }

// Days from J2000: the Julian date minus 2451545, taken as one exact difference from the Unix
// epoch so the fraction of the day keeps its precision.
double daysFromJ2000(Millis t) { return static_cast<double>(t) / kDayMs - (kJ2000 - kUnixEpochJd); }

struct Horizontal {
  double altitude, azimuth;
};

// Ecliptic longitude and latitude (degrees) to altitude and compass azimuth at the place.
Horizontal toHorizontal(double lambda, double beta, double d, const Location& where) {
  const double l = lambda * kRad, b = beta * kRad, e = kObliquity * kRad;
  const double ra = std::atan2(std::sin(l) * std::cos(e) - std::tan(b) * std::sin(e), std::cos(l));
  const double dec = std::asin(std::clamp(std::sin(b) * std::cos(e) + std::cos(b) * std::sin(e) * std::sin(l), -1.0, 1.0));
  const double theta = wrap360(280.46061837 + 360.98564736629 * d + where.longitude);
  const double h = theta * kRad - ra;
  const double phi = where.latitude * kRad;
  const double altitude = asinDeg(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(h));
  // atan2(0, 0) is 0, so a body at the zenith or an observer at a pole still gets a bearing.
  const double azimuth =
      wrap360(std::atan2(std::sin(h), std::cos(h) * std::sin(phi) - std::tan(dec) * std::cos(phi)) / kRad + 180);
  return {altitude, azimuth};
}

double sunEclipticLongitude(double d) {
  const double m = wrap360(357.5291 + 0.98560028 * d);
  const double mr = m * kRad;
  const double c = 1.9148 * std::sin(mr) + 0.02 * std::sin(2 * mr) + 0.0003 * std::sin(3 * mr);
  return m + c + 102.9372 + 180;
}

}  // namespace

SunPosition sunPosition(Millis t, const Location& where) {
  const double d = daysFromJ2000(t);
  const double lambda = sunEclipticLongitude(d);
  const Horizontal h = toHorizontal(lambda, 0, d, where);
  return {h.altitude, h.azimuth, wrap360(lambda)};
}

MoonPosition moonPosition(Millis t, const Location& where) {
  const double d = daysFromJ2000(t);
  // Wrapped before use: the same angles, with less of the sine's argument spent on whole turns.
  const double l = wrap360(218.316 + 13.176396 * d);
  const double m = wrap360(134.963 + 13.064993 * d);
  const double f = wrap360(93.272 + 13.22935 * d);
  const double lon = l + 6.289 * std::sin(m * kRad);
  const double lat = 5.128 * std::sin(f * kRad);
  const Horizontal h = toHorizontal(lon, lat, d, where);
  // (1 − cos ψ) / 2 with cos ψ = cos(l − Lsun) cos b, without the acos and back.
  const double cosPsi = std::cos((lon - sunEclipticLongitude(d)) * kRad) * std::cos(lat * kRad);
  return {h.altitude, h.azimuth, std::clamp((1 - cosPsi) / 2, 0.0, 1.0)};
}

Vec3 skyDirection(double altitude, double azimuth, double facing) {
  const double h = altitude * kRad, a = (azimuth - facing) * kRad;
  return {std::cos(h) * std::sin(a), -std::sin(h), std::cos(h) * std::cos(a)};
}

SkyState skyState(Millis t, const Location& where, double facing) {
  const SunPosition sun = sunPosition(t, where);
  const SunPosition later = sunPosition(t + kRisingProbeMs, where);
  const MoonPosition moon = moonPosition(t, where);
  SkyState s;
  s.stage = stageOf(sun.altitude, later.altitude > sun.altitude);
  s.sun = {sun.altitude, sun.azimuth, skyDirection(sun.altitude, sun.azimuth, facing)};
  s.moon = {moon.altitude, moon.azimuth, moon.lit, skyDirection(moon.altitude, moon.azimuth, facing)};
  return s;
}

Json skyStateToJson(const SkyState& sky) {
  using schema::numberToJson;
  auto vec = [](const Vec3& v) { return Json::array({numberToJson(v[0]), numberToJson(v[1]), numberToJson(v[2])}); };
  Json out = Json::object();
  out["stage"] = std::string(dayStageName(sky.stage));
  out["sun"] = {{"altitude", numberToJson(sky.sun.altitude)},
                {"azimuth", numberToJson(sky.sun.azimuth)},
                {"dir", vec(sky.sun.dir)}};
  out["moon"] = {{"altitude", numberToJson(sky.moon.altitude)},
                 {"azimuth", numberToJson(sky.moon.azimuth)},
                 {"lit", numberToJson(sky.moon.lit)},
                 {"dir", vec(sky.moon.dir)}};
  return out;
}

}  // namespace nook
