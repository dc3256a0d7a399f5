// nook-cli bench cat: what the cat costs the CPU — one tick of its life and one rebuild of its
// body — over an hour of cat time from a seeded source, through each activity in turn.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "base/random.hpp"
#include "cat/cat.hpp"
#include "cli/bundle_dir.hpp"
#include "cli/commands.hpp"

namespace nook::cli {

int benchCatCommand(const Args& a) {
  if (a.size() != 1) return kUsage;
  try {
    const auto bundle = loadBundleDir(a[0]);
    if (!bundle.cat) throw Error("the bundle has no cat");
    using Clock = std::chrono::steady_clock;
    RandomSource random;
    random.seed(1);
    Cat cat(*bundle.cat, random, nullptr);
    const long ticks = 216000;  // an hour at 1/60 s
    double tickNs = 0, modelNs = 0;
    long models = 0;
    std::size_t prims = 0;
    for (long i = 0; i < ticks; ++i) {
      if (i % 3600 == 0) cat.place("rug", kActivityNames[(i / 3600) % kActivityNames.size()]);
      const auto t0 = Clock::now();
      cat.update(1.0 / 60);
      const auto t1 = Clock::now();
      tickNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
      if (i % 4 == 0) {
        const auto m0 = Clock::now();
        prims = std::max(prims, cat.model().prims.size());
        modelNs += std::chrono::duration<double, std::nano>(Clock::now() - m0).count();
        ++models;
      }
    }
    std::printf("bench cat: %ld ticks of 1/60 s: %.2f us per tick (an hour of cat time in %.0f ms); %ld body rebuilds: "
                "%.2f us each, at most %zu primitives\n",
                ticks, tickNs / ticks / 1000, tickNs / 1e6, models, modelNs / models / 1000, prims);
    return 0;
  } catch (const std::exception& e) {
    std::cout << e.what() << '\n';
    return 1;
  }
}

}  // namespace nook::cli
