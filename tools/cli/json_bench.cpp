// nook-cli bench json [keys]: parsing one object of many keys, as the shell's store and command
// messages do, with the core's parser and, for comparison in the same run, with the library's
// plain ordered object (a linear search per key).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "cli/commands.hpp"
#include "content/json.hpp"

namespace nook::cli {
namespace {

using Clock = std::chrono::steady_clock;

template <class Parse>
double medianMs(int runs, Parse&& parse) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    parse();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int benchJsonCommand(const Args& a) {
  const long keys = a.empty() ? 100'000 : std::stol(a[0]);
  if (keys < 1) return kUsage;
  std::string text = "{";
  for (long i = 0; i < keys; ++i) text += (i ? ",\"key" : "\"key") + std::to_string(i) + "\":\"value " + std::to_string(i) + "\"";
  text += "}";
  std::size_t members = 0;
  const double indexed = medianMs(5, [&] { members = parseJson(text).size(); });
  const Json parsed = parseJson(text);
  const double written = medianMs(5, [&] { jsonText(parsed); });
  const double linear = medianMs(1, [&] { nlohmann::ordered_json::parse(text); });
  std::printf("bench json: one object of %zu keys (%.1f MB): parse %.2f ms (median of 5), write %.2f ms; "
              "the same parse into a linearly searched ordered object %.2f ms (%.0f times as long)\n",
              members, static_cast<double>(text.size()) / 1e6, indexed, written, linear, linear / indexed);
  return 0;
}

}  // namespace nook::cli
