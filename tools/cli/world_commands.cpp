// The world commands: sky, weather, season, and bench world.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <numbers>
#include <optional>
#include <string>

#include "cli/bundle_dir.hpp"
#include "cli/commands.hpp"
#include "cli/reference_sun.hpp"
#include "content/json.hpp"
#include "content/value_types.hpp"
#include "world/clock.hpp"
#include "world/sky.hpp"
#include "world/weather.hpp"
#include "world/world_description.hpp"

namespace nook::cli {
namespace fs = std::filesystem;

namespace {

// --name value pairs; none when a word is not one of `known` or lacks its value.
std::optional<std::map<std::string, std::string>> options(const Args& a, std::initializer_list<const char*> known) {
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < a.size(); i += 2) {
    // The missing value is tested first, before the name is looked up. Comparing a std::string
    // with each known name compares the text, not the pointers.
    if (i + 1 >= a.size() || std::find_if(known.begin(), known.end(), [&](const char* k) { return a[i] == k; }) == known.end())
      return std::nullopt;
    // Drops the two dashes, so callers look up at, not --at. A repeated option keeps its last
    // value.
    out[a[i].substr(2)] = a[i + 1];
  }
  return out;
}

// Local to this file. render_support.hpp declares a function of the same name and parameters in
// nook::cli, so including it here would make the calls below ambiguous.
Millis instantOf(const std::string& text) {
  const auto at = parseTimestamp(text);
  if (!at) throw Error("--at needs a UTC timestamp such as 2024-06-21T11:14:00Z, got " + text);
  // Padding with three zeros also covers a missing fraction, which gives 000; 5 gives 500 and 0519
  // gives 051, read as 51 ms.
  std::string ms = (at->fraction + "000").substr(0, 3);
  return at->seconds * 1000 + std::stoi(ms);
}

// Both bounds are allowed. They are cut to whole numbers in the message, so pass whole bounds.
double numberOf(const std::string& name, const std::string& text, double least, double greatest) {
  std::size_t used = 0;
  double x = 0;
  try {
    x = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The finite test is needed for nan, which is neither below least nor above greatest and would
  // pass the range.
  if (used != text.size() || !std::isfinite(x) || x < least || x > greatest)
    throw Error("--" + name + " needs a number from " + std::to_string(static_cast<int>(least)) + " to " +
                std::to_string(static_cast<int>(greatest)) + ", got " + text);
  return x;
}

// Throws when the file can't be parsed or does not fit the schema, so the commands call it inside
// run.
WorldDescription readWorld(const fs::path& file) {
  return schema::validate(worldDescriptionSchema(), parseJson(readFileBytes(file)));
}

// Turns anything thrown as a std::exception into its message on standard output and exit code 1.
// The commands check their options before calling it, so that wrong usage returns kUsage instead.
int run(const std::function<void()>& body) {
  try {
    body();
    return 0;
  } catch (const std::exception& e) {
    std::cout << e.what() << '\n';
    return 1;
  }
}

}  // namespace

int skyCommand(const Args& a) {
  const auto o = options(a, {"--at", "--lat", "--lon", "--facing"});
  if (!o || !o->contains("at")) return kUsage;
  return run([&] {
    // Each coordinate replaces the fallback's on its own, so --lat alone keeps the fallback
    // longitude.
    Location where = fallbackLocation();
    if (o->contains("lat")) where.latitude = numberOf("lat", o->at("lat"), -90, 90);
    if (o->contains("lon")) where.longitude = numberOf("lon", o->at("lon"), -180, 180);
    const double facing = o->contains("facing") ? numberOf("facing", o->at("facing"), 0, 360) : 180;
    std::cout << prettyJson(skyStateToJson(skyState(instantOf(o->at("at")), where, facing))) << '\n';
  });
}

int weatherCommand(const Args& a) {
  const auto o = options(a, {"--at", "--world", "--season"});
  if (!o || !o->contains("at") || !o->contains("world")) return kUsage;
  return run([&] {
    const WorldDescription world = readWorld(o->at("world"));
    Millis t = instantOf(o->at("at"));
    // Has to come before the weather is worked out, since it replaces the instant the weather is
    // asked for.
    if (o->contains("season")) t = seasonDate(t, world.location.latitude, world.seasons, o->at("season"));
    const WeatherRecord w = liveWeather(t, world.climate, world.weather.presets, world.location);
    std::cout << prettyJson(weatherRecordSchema().write(w)) << '\n';
  });
}

int seasonCommand(const Args& a) {
  const auto o = options(a, {"--at", "--world"});
  if (!o || !o->contains("at") || !o->contains("world")) return kUsage;
  return run([&] {
    const WorldDescription world = readWorld(o->at("world"));
    const Season* s = seasonAt(instantOf(o->at("at")), world.location.latitude, world.seasons);
    // seasonAt gives null when no season applies, which is printed as none and still counts as
    // success.
    std::cout << (s ? s->name : "none") << '\n';
  });
}

// Figures for comparison within one run, never a pass or fail: the cost of what the room view
// computes every frame, and how far the game's sun is from a more precise one over a year.
int benchWorldCommand(const Args& a) {
  if (a.size() > 1) return kUsage;
  // The default path is relative, so without an argument the command must run from the folder that
  // holds content.
  const fs::path file = a.empty() ? fs::path("content/world.json") : fs::path(a[0]);
  return run([&] {
    using Clock = std::chrono::steady_clock;
    const WorldDescription world = readWorld(file);
    const Millis start = utcMidnight(2024, 1, 1);
    // Times a whole batch and divides, as a single call is too short for the clock. Call 61,
    // counted from 0, asks for 16 ms into the second day. The figure includes the std::function
    // call.
    auto perCall = [&](const char* what, int calls, const std::function<double(Millis)>& f) {
      // The results are summed and printed so the compiler can't drop the calls as unused; an
      // equal checksum also shows that two runs computed the same.
      double sink = 0;
      const auto t0 = Clock::now();
      // 16.7 ms apart, as successive frames are, then a day apart to spread over the year.
      for (int i = 0; i < calls; ++i) sink += f(start + (i % 60) * 16 + (i / 60) * kDayMs);
      const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls;
      std::printf("  %-40s %9.0f ns per call (%d calls, checksum %.3f)\n", what, ns, calls, sink);
    };
    std::printf("bench world: %s\n", file.string().c_str());
    perCall("live weather", 200000, [&](Millis t) {
      return liveWeather(t, world.climate, world.weather.presets, world.location).cover;
    });
    perCall("current weather with an override", 200000, [&](Millis t) {
      // Static, so the override is built on the first call only and the rest measure
      // currentWeather alone.
      static const auto over = overrideWind(std::nullopt, {5, 90});
      return currentWeather(&world, t, world.location, over).cover;
    });
    perCall("sky state", 200000, [&](Millis t) { return skyState(t, world.location, 180).sun.altitude; });
    perCall("season at", 200000, [&](Millis t) {
      return static_cast<double>(seasonAt(t, world.location.latitude, world.seasons)->name.size());
    });
    perCall("time preset instant (once a day)", 2000, [&](Millis t) {
      return static_cast<double>(*presetInstant(t, *findTimePreset("night"), world.location) % 1000);
    });

    std::printf("sun against the reference (apparent, topocentric, no refraction), hourly over 2024:\n");
    for (const Location& where : {world.location, Location{"equator", 0, -78.5}, Location{"south", -33.9, 151.2},
                                  Location{"arctic", 78.2, 15.6}}) {
      double worst = 0, sum = 0, worstAlt = 0, worstAz = 0;
      int n = 0;
      // 2024 is a leap year, hence 366 days.
      for (Millis t = start; t < start + 366 * kDayMs; t += kHourMs) {
        const SunPosition game = sunPosition(t, where);
        const ReferenceSun ref = referenceSun(t, where);
        // Compared as directions, because near the zenith a tiny shift of the sun can swing its
        // azimuth by many degrees.
        const Vec3 u = skyDirection(game.altitude, game.azimuth, 0), v = skyDirection(ref.altitude, ref.azimuth, 0);
        // Rounding can push the product of two nearly equal directions just past 1, where acos
        // gives nan and would spoil the sum.
        const double dot = std::clamp(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], -1.0, 1.0);
        const double sep = std::acos(dot) * 180 / std::numbers::pi;
        worst = std::max(worst, sep), sum += sep, ++n;
        worstAlt = std::max(worstAlt, std::abs(game.altitude - ref.altitude));
        // The remainder takes the short way round north: 359.9° against 0.1° counts as 0.2°, not
        // 359.8°. Hours with the reference sun at or below the horizon are left out.
        if (ref.altitude > 0) worstAz = std::max(worstAz, std::abs(std::remainder(game.azimuth - ref.azimuth, 360.0)));
      }
      std::printf("  %-8s lat %7.3f: separation mean %.4f° max %.4f°; altitude max %.4f°; azimuth (sun up) max %.4f°\n",
                  where.name.c_str(), where.latitude, sum / n, worst, worstAlt, worstAz);
    }
    // The mean longitude runs at the rate of the mean anomaly with a fixed perihelion, so the
    // difference grows from about zero at 2000 by some 0.017° a year.
    std::printf("drift of the separation at %s, mean over each year:", world.location.name.c_str());
    // Twelve years apart, so steady growth shows as even steps between the printed means.
    for (int year : {2000, 2012, 2024, 2036, 2048}) {
      double sum = 0;
      int n = 0;
      // Every three hours gives 8 samples a day, 2928 in a leap year. Ending at the next year's
      // midnight fits years of either length.
      for (Millis t = utcMidnight(year, 1, 1); t < utcMidnight(year + 1, 1, 1); t += 3 * kHourMs, ++n) {
        const SunPosition game = sunPosition(t, world.location);
        const ReferenceSun ref = referenceSun(t, world.location);
        const Vec3 u = skyDirection(game.altitude, game.azimuth, 0), v = skyDirection(ref.altitude, ref.azimuth, 0);
        sum += std::acos(std::clamp(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], -1.0, 1.0)) * 180 / std::numbers::pi;
      }
      std::printf(" %d %.3f°", year, sum / n);
    }
    std::printf("\n");
  });
}

}  // namespace nook::cli
