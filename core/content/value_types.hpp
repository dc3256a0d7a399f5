#pragma once
// The value types every description shares, and the day stages.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "content/schema.hpp"

namespace nook {

using Vec2 = std::array<double, 2>;
using Vec3 = std::array<double, 3>;
using Vec4 = std::array<double, 4>;

// A localisable text: one plain text, or texts by locale tag that include en-US.
using LocalText = std::variant<std::string, schema::OrderedMap<std::string>>;

enum class DayStage { night, dawn, sunrise, morning, day, afternoon, sunset, dusk };
inline constexpr std::array<const char*, 8> kDayStageNames = {"night", "dawn",      "sunrise", "morning",
                                                               "day",   "afternoon", "sunset",  "dusk"};
std::string_view dayStageName(DayStage stage);

// Scanners for the text patterns; each matches the whole text.
bool isIdentifier(std::string_view s);   // ^[a-z][a-z0-9-]*$
bool isColourName(std::string_view s);   // ^[a-z][a-zA-Z0-9]*$
bool isHexColour(std::string_view s);    // ^#[0-9a-f]{6}$
bool isLocaleTag(std::string_view s);    // ^[a-z]{2}-[A-Z]{2}$
bool isVersion(std::string_view s);      // ^[0-9]+\.[0-9]+\.[0-9]+$
bool isBundlePath(std::string_view s);   // segments of [a-z0-9][a-z0-9_.-]*, no "..", no empty segment
bool isSha256(std::string_view s);       // ^[a-f0-9]{64}$

// A UTC instant as written in a timestamp: whole seconds since 1970 and the fraction's digits,
// kept as written so that instants compare exactly at any precision.
struct Instant {
  std::int64_t seconds = 0;
  std::string fraction;
};
std::optional<Instant> parseTimestamp(std::string_view s);
// -1, 0 or 1 as a is earlier than, the same instant as, or later than b.
int compareInstants(const Instant& a, const Instant& b);
// -1, 0 or 1 comparing two valid versions number by number from the left.
int compareVersions(std::string_view a, std::string_view b);

namespace types {
schema::Schema<std::string> identifier();
schema::Schema<std::string> colourName();
schema::Schema<std::string> hexColour();
schema::Schema<std::string> localeTag();
schema::Schema<std::string> version();
schema::Schema<std::string> bundlePath();
schema::Schema<std::string> sha256();
schema::Schema<std::string> timestamp();
schema::Schema<Vec2> vec2();
schema::Schema<Vec3> vec3();
schema::Schema<Vec4> vec4();
schema::Schema<Vec3> axis();
schema::Schema<LocalText> text();
schema::Schema<DayStage> dayStage();
}  // namespace types

}  // namespace nook
