// nook-cli cat day: what the cat does with its days. For each seed it lives the given hours of
// cat time in ticks of 1/20 s and prints how often each routine began and what share of the time
// it held, what share each activity held, how often the cat slept in its basket and how low its
// energy fell; then the same figures per simulated day averaged over the seeds.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>

#include "base/error.hpp"
#include "base/random.hpp"
#include "cat/cat.hpp"
#include "cat/cat_routines.hpp"
#include "cli/bundle_dir.hpp"
#include "cli/commands.hpp"

namespace nook::cli {
namespace {

struct DayFigures {
  std::map<std::string, int> began;            // routine → times it began
  std::map<std::string, double> routineTime;   // routine → seconds
  std::map<std::string, double> activityTime;  // activity or step type → seconds
  int basketSleeps = 0, bedSleeps = 0, dozes = 0;
  double lowestEnergy = 1, seconds = 0;
};

DayFigures live(const CatDescription& d, std::uint32_t seed, double seconds) {
  constexpr double kTick = 0.05;
  DayFigures f;
  RandomSource random;
  random.seed(seed);
  Cat cat(d, random, [&](const Json& s) {
    if (s["kind"] == "routine") f.began[s["name"].get<std::string>()]++;
  });
  const CatState& s = cat.state();
  const Basket& b = d.places.CATBED;
  const long ticks = std::lround(seconds / kTick);
  for (long i = 0; i < ticks; ++i) {
    cat.update(kTick);
    f.routineTime[s.routine] += kTick;
    const std::string doing = !s.step ? "none"
                              : s.step->type == StepType::act ? kActivityNames[int(s.step->activity)]
                                                               : stepTypeName(s.step->type);
    f.activityTime[doing] += kTick;
    f.lowestEnergy = std::min(f.lowestEnergy, s.energy);
    // A sleep counts once, on its last tick.
    if (s.step && s.step->type == StepType::act && s.step->activity == Activity::sleep &&
        s.stepT + kTick >= s.step->dur && s.stepT < s.step->dur) {
      const bool basket = s.surface == "floor" && std::hypot(s.pos[0] - b.x, s.pos[2] - b.z) < b.outer;
      if (s.routine != "sleep") ++f.dozes;
      else if (basket) ++f.basketSleeps;
      else ++f.bedSleeps;
    }
  }
  f.seconds = seconds;
  return f;
}

std::vector<std::uint32_t> seedList(const std::string& text) {
  std::vector<std::uint32_t> seeds;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = text.find(',', at);
    seeds.push_back(std::uint32_t(std::stoul(text.substr(at, comma - at))));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return seeds;
}

void print(const char* title, const DayFigures& f, double days) {
  std::printf("%s: per day %.1f basket sleeps, %.1f bed sleeps, %.1f dozes; lowest energy %.3f\n", title,
              f.basketSleeps / days, f.bedSleeps / days, f.dozes / days, f.lowestEnergy);
  std::printf("  %-10s %8s %8s\n", "routine", "per day", "time %");
  for (const char* id : kRoutineIds) {
    const auto n = f.began.count(id) ? f.began.at(id) : 0;
    const double t = f.routineTime.count(id) ? f.routineTime.at(id) : 0;
    std::printf("  %-10s %8.1f %8.1f\n", id, n / days, 100 * t / f.seconds);
  }
  std::printf("  %-10s %8s\n", "doing", "time %");
  for (const auto& [name, t] : f.activityTime) std::printf("  %-10s %8.1f\n", name.c_str(), 100 * t / f.seconds);
}

}  // namespace

int catCommand(const Args& a) {
  if (a.size() < 2 || a.size() > 4 || a[0] != "day") return kUsage;
  try {
    const auto bundle = loadBundleDir(a[1]);
    if (!bundle.cat) throw Error("the bundle has no cat");
    const auto seeds = seedList(a.size() > 2 ? a[2] : "1,2,3");
    const double hours = a.size() > 3 ? std::stod(a[3]) : 24;
    if (!(hours > 0 && hours <= 24 * 30)) throw Error("the hours must lie between 0 and 720");
    DayFigures all;
    for (const std::uint32_t seed : seeds) {
      const DayFigures f = live(*bundle.cat, seed, hours * 3600);
      print(("seed " + std::to_string(seed)).c_str(), f, hours / 24);
      for (const auto& [k, v] : f.began) all.began[k] += v;
      for (const auto& [k, v] : f.routineTime) all.routineTime[k] += v;
      for (const auto& [k, v] : f.activityTime) all.activityTime[k] += v;
      all.basketSleeps += f.basketSleeps, all.bedSleeps += f.bedSleeps, all.dozes += f.dozes;
      all.lowestEnergy = std::min(all.lowestEnergy, f.lowestEnergy);
      all.seconds += f.seconds;
    }
    print("all seeds", all, double(seeds.size()) * hours / 24);
    return 0;
  } catch (const std::exception& e) {
    std::cout << e.what() << '\n';
    return 1;
  }
}

}  // namespace nook::cli
