#pragma once
// The sun and the moon for a place and an instant, from low-precision formulas (mean anomaly,
// equation of centre, obliquity, sidereal time), and the sky state the room is lit and painted by.
// No parallax and no refraction. Angles are degrees; every result is a finite number at any
// latitude and instant, the poles included.
#include "content/json.hpp"
#include "content/value_types.hpp"
#include "world/clock.hpp"

namespace nook {

inline constexpr double kObliquity = 23.4397;

struct SunPosition {
  double altitude = 0;
  double azimuth = 0;  // compass bearing, 0 north, 90 east
  double eclipticLongitude = 0;
};

struct MoonPosition {
  double altitude = 0;
  double azimuth = 0;
  double lit = 0;  // lit share of the disc, 0 (new) … 1 (full)
};

SunPosition sunPosition(Millis t, const Location& where);
MoonPosition moonPosition(Millis t, const Location& where);

// The unit vector toward a body in the room frame of a room whose +z faces the compass bearing
// `facing`: a body at that bearing lies ahead (+z), 90° clockwise of it to the right (+x), and
// one above the horizon has a negative y.
Vec3 skyDirection(double altitude, double azimuth, double facing);

struct SkyState {
  DayStage stage = DayStage::night;
  struct Sun {
    double altitude = 0, azimuth = 0;
    Vec3 dir{0, -1, 0};
  } sun;
  struct Moon {
    double altitude = 0, azimuth = 0, lit = 0;
    Vec3 dir{0, -1, 0};
  } moon;
};

SkyState skyState(Millis t, const Location& where, double facing);

// { stage, sun { altitude, azimuth, dir }, moon { altitude, azimuth, lit, dir } }
Json skyStateToJson(const SkyState& sky);

}  // namespace nook
