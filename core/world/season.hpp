#pragma once
// A season of the world file: its first day and what it changes outside.
#include <optional>
#include <string>

#include "content/schema.hpp"
#include "content/value_types.hpp"

namespace nook {

struct MonthDay {
  int month = 1;
  int day = 1;
  bool operator==(const MonthDay&) const = default;
};

struct Season {
  MonthDay from;
  std::string name;
  std::optional<LocalText> label;
  double density = 1;  // share of foliage leaf clusters drawn
  double falling = 0;  // share of the full leaf fall
  schema::OrderedMap<std::string> colors;  // palette base name -> hex colour
};

}  // namespace nook
