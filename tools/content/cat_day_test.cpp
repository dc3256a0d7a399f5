// A day of the cat's life in the shipped room: from a fixed seed, 24 hours of cat time in fixed
// ticks. Every position stays on its surface, inside the room and out of the furniture on the
// floor (except under the bed while hiding and in the basket), the feet stand on their ground,
// nothing becomes NaN, every routine runs about as often as its weight says, the cat sleeps
// when tired, and the same seed lives the same day.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>

#include "cat/cat.hpp"
#include "cat/cat_map.hpp"
#include "content/palette.hpp"
#include "generate.hpp"
#include "view/walk_area.hpp"

namespace nook::content {
namespace {

const std::filesystem::path kContent = std::filesystem::path(NOOK_SOURCE_DIR) / "content";

Json readJson(const std::filesystem::path& p) {
  std::ifstream in(p);
  return parseJson(std::string(std::istreambuf_iterator<char>(in), {}));
}

const RoomDescription& room() {
  static const RoomDescription r = [] {
    const auto palette = schema::validate(paletteSchema(), readJson(kContent / "palette.json"));
    return schema::validate(roomDescriptionSchema(palette.lighting), generate(kContent).room);
  }();
  return r;
}

const CatDescription& cat() {
  static const CatDescription d = schema::validate(catDescriptionSchema(), readJson(kContent / "cat.json"));
  return d;
}

// The weights routines are chosen by; sleep comes from tiredness.
const std::map<std::string, double> kWeights = {
    {"rest", 2.2},   {"window", 1.4}, {"sunbathe", 1.2}, {"bed", 1.2},  {"desk", 1},     {"groom", 0.6},  {"hide", 0.6},
    {"stare", 0.5},  {"books", 0.4},  {"stretch", 0.4},  {"explore", 0.35}, {"scratch", 0.3}, {"hunt", 0.25}};

struct Day {
  std::vector<std::string> log;
  std::map<std::string, int> routines;
  int tiredChoices = 0, tiredNotSleeping = 0;
  std::vector<std::string> faults;
  std::map<std::string, int> furniture;  // ticks inside a footprint, by object
  std::vector<double> tickMicros;
  double worstFootGap = 0;
  long groundedTicks = 0, raisedFootTicks = 0;  // a planted foot more than 0.7 off its ground
  double lowestEnergy = 1;
};

bool finite(const CatState& s) {
  for (double v : s.values)
    if (!std::isfinite(v)) return false;
  for (double v : s.pos)
    if (!std::isfinite(v)) return false;
  for (const auto& f : s.footLocal)
    for (double v : f)
      if (!std::isfinite(v)) return false;
  return std::isfinite(s.heading) && std::isfinite(s.speed) && std::isfinite(s.energy);
}

Day live(double seconds, double tick, bool timed) {
  Day day;
  RandomSource random;
  random.seed(2026);
  const CatState* state = nullptr;
  Cat c(cat(), random, [&](const Json& s) {
    day.log.push_back(s.dump());
    if (s["kind"] != "routine") return;
    const std::string name = s["name"];
    day.routines[name]++;
    if (state->energy < 0.25) {
      ++day.tiredChoices;
      if (name != "sleep") ++day.tiredNotSleeping;
    }
  });
  state = &c.state();
  const auto area = WalkArea::of(room());
  const Walk& w = area->walk();
  const long ticks = std::lround(seconds / tick);
  if (timed) day.tickMicros.reserve(ticks);
  for (long i = 0; i < ticks; ++i) {
    if (timed) {
      const auto t0 = std::chrono::steady_clock::now();
      c.update(tick);
      day.tickMicros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    } else {
      c.update(tick);
    }
    const CatState& s = c.state();
    auto fault = [&](const std::string& what) {
      if (day.faults.size() < 10)
        day.faults.push_back(what + " at " + std::to_string(i * tick) + " s in " + s.routine + " (" +
                             std::to_string(s.pos[0]) + ", " + std::to_string(s.pos[1]) + ", " +
                             std::to_string(s.pos[2]) + ") on " + s.surface);
    };
    if (!finite(s)) fault("a value that is not finite");
    // Inside the room's walls.
    if (s.pos[0] < w.min[0] - w.radius || s.pos[0] > w.max[0] + w.radius || s.pos[2] < w.min[1] - w.radius ||
        s.pos[2] > w.max[1] + w.radius)
      fault("outside the walls");
    if (!s.grounded) continue;  // mid-flight the body rests where it took off
    const double ground = groundHeight(cat(), s.surface, s.pos[0], s.pos[2]);
    // Raised surfaces are flat; on the floor the body eases onto the rug and into the basket.
    if (std::abs(s.pos[1] - ground) > (s.surface == "floor" ? 1.6 : 1e-9)) fault("off its surface");
    if (s.surface == "floor") {
      for (const Footprint& f : area->footprints()) {
        if (s.pos[0] <= f.x0 || s.pos[0] >= f.x1 || s.pos[2] <= f.z0 || s.pos[2] >= f.z1) continue;
        const bool meant = (f.id == "bed" && s.routine == "hide") || f.id == "catbed";
        if (!meant) day.furniture[f.id]++;
      }
    }
    // Feet planted at full weight, not stepping, stand on the ground below them; a foot left on
    // the basket's rim or landed at the height fixed halfway through its step steps down at once.
    ++day.groundedTicks;
    day.lowestEnergy = std::min(day.lowestEnergy, s.energy);
    bool raised = false;
    for (const Foot& f : s.feet) {
      if (!f.planted || f.swing || f.w < 0.999) continue;
      const Vec3& p = *f.planted;
      const double gap = std::abs(p[1] - pawGroundHeight(cat(), s.surface, p[0], p[2], s.heading));
      day.worstFootGap = std::max(day.worstFootGap, gap);
      raised = raised || gap > 0.7;
    }
    day.raisedFootTicks += raised;
  }
  return day;
}

double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

TEST(CatDay, TwentyFourHoursOnTheSurfacesOutOfTheFurnitureAndTheSameTwice) {
  // The longest step the cat takes, as a frame of the room view gives it.
  constexpr double kDay = 24 * 3600, kTick = 0.05;
  const Day day = live(kDay, kTick, true);
  for (const auto& f : day.faults) ADD_FAILURE() << f;
  for (const auto& [id, ticks] : day.furniture) ADD_FAILURE() << ticks << " ticks inside the footprint of " << id;
  const double raisedShare = double(day.raisedFootTicks) / double(day.groundedTicks);
  EXPECT_LT(raisedShare, 0.002);

  int chosen = 0;
  for (const auto& [id, n] : day.routines)
    if (id != "sleep") chosen += n;
  std::printf(
      "cat day: %d routines chosen, %d sleeps, %zu signals; lowest energy %.3f; planted feet off their ground by "
      "more than 0.7 in %.4f %% of grounded ticks (worst %.2f)\n",
      chosen, day.routines.count("sleep") ? day.routines.at("sleep") : 0, day.log.size(), day.lowestEnergy,
      100 * raisedShare, day.worstFootGap);
  for (const auto& [id, weight] : kWeights) {
    const int n = day.routines.count(id) ? day.routines.at(id) : 0;
    const double share = double(n) / chosen, expected = weight / 10.4;
    std::printf("  %-9s %4d  %5.1f %%  (weight %4.1f %%)\n", id.c_str(), n, 100 * share, 100 * expected);
    EXPECT_GE(n, 1) << id;
    EXPECT_NEAR(share, expected, 0.4 * expected + 0.02) << id;
  }
  // Dozes restore the energy too, so a day may pass without the cat tiring; when it tires it sleeps.
  EXPECT_EQ(day.tiredNotSleeping, 0);
  std::printf("cat tick: median %.2f us, 99.9th %.2f us, worst %.2f us over %zu ticks\n",
              percentile(day.tickMicros, 0.5), percentile(day.tickMicros, 0.999),
              *std::max_element(day.tickMicros.begin(), day.tickMicros.end()), day.tickMicros.size());

  const Day again = live(kDay, kTick, false);
  EXPECT_TRUE(again.log == day.log) << "the same seed lived a different day";
}

}  // namespace
}  // namespace nook::content
