#pragma once
// Shared by the world's tests: the shipped world file and UTC instants written as dates.
#include <fstream>
#include <iterator>
#include <string>

#include "content/json.hpp"
#include "world/world_description.hpp"

namespace nook::test {

inline const WorldDescription& shippedWorld() {
  static const WorldDescription world = [] {
    std::ifstream in(std::string(NOOK_SOURCE_DIR) + "/content/world.json");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return schema::validate(worldDescriptionSchema(), parseJson(text));
  }();
  return world;
}

inline Millis utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return utcMidnight(year, month, day) + hour * kHourMs + minute * 60000 + second * 1000;
}

}  // namespace nook::test
