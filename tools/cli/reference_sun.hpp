#pragma once
// A more precise sun to measure the game's sun against: apparent solar coordinates with the
// secular terms, nutation and aberration (J. Meeus, Astronomical Algorithms, 2nd ed., ch. 25,
// about 0.01°), apparent sidereal time (ch. 12), terrestrial time from UTC by the ΔT polynomial
// of Espenak and Meeus for 2005–2050, and the sun's parallax. No refraction, like the game's.
#include "world/clock.hpp"

namespace nook::cli {

struct ReferenceSun {
  double apparentLongitude;  // degrees
  double rightAscension;     // degrees
  double declination;        // degrees
  double siderealTime;       // apparent, at Greenwich, degrees
  double altitude;           // topocentric, degrees
  double azimuth;            // compass bearing, degrees
};

ReferenceSun referenceSun(Millis t, const Location& where);
// The same at a Julian ephemeris day and a Julian day (UT), for checking against printed examples.
ReferenceSun referenceSunAt(double jde, double jd, const Location& where);

}  // namespace nook::cli
