#include "content/value_types.hpp"

#include <gtest/gtest.h>

#include "content/json.hpp"

namespace nook {
namespace {

struct PatternCase {
  bool (*test)(std::string_view);
  const char* text;
  bool ok;
};

const std::string kLowerDigest(64, 'a'), kUpperDigest(64, 'A'), kShortDigest(63, 'a');

TEST(ValueTypes, PatternsMatchTheWholeText) {
  const PatternCase cases[] = {
      {isIdentifier, "floor-lamp", true},   {isIdentifier, "a1", true},       {isIdentifier, "1a", false},
      {isIdentifier, "Floor", false},       {isIdentifier, "", false},        {isIdentifier, "a_b", false},
      {isColourName, "skyTop", true},       {isColourName, "SkyTop", false},  {isColourName, "sky-top", false},
      {isHexColour, "#b89878", true},       {isHexColour, "#B89878", false},  {isHexColour, "#b8987", false},
      {isHexColour, "b89878", false},       {isLocaleTag, "en-US", true},     {isLocaleTag, "en-us", false},
      {isLocaleTag, "eng-US", false},       {isVersion, "1.0.2", true},       {isVersion, "10.20.30", true},
      {isVersion, "1.0", false},            {isVersion, "1.0.2.3", false},    {isVersion, "1..2", false},
      {isVersion, "1.0.x", false},          {isSha256, kLowerDigest.c_str(), true},
      {isSha256, kUpperDigest.c_str(), false},                         {isSha256, kShortDigest.c_str(), false},
      {isBundlePath, "textures/t000.png", true}, {isBundlePath, "a", true},   {isBundlePath, "a/b_c.d-e", true},
      {isBundlePath, "a/../b", false},      {isBundlePath, "a..b", false},    {isBundlePath, "/a", false},
      {isBundlePath, "a/", false},          {isBundlePath, "a//b", false},    {isBundlePath, "A.png", false},
      {isBundlePath, "a/.b", false},        {isBundlePath, "", false},        {isBundlePath, "a/_b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.test(c.text), c.ok) << c.text;
}

TEST(ValueTypes, TimestampsFollowTheCalendar) {
  const std::pair<const char*, bool> cases[] = {
      {"1970-01-01T00:00:00.000Z", true}, {"2024-02-29T23:59:59Z", true},  {"2023-02-29T00:00:00Z", false},
      {"1900-02-29T00:00:00Z", false},    {"2000-02-29T00:00:00Z", true},  {"2026-04-31T00:00:00Z", false},
      {"2026-13-01T00:00:00Z", false},    {"2026-00-01T00:00:00Z", false}, {"2026-01-01T24:00:00Z", false},
      {"2026-01-01T12:60:00Z", false},    {"2026-01-01T12:00:60Z", false}, {"2026-01-01T12:00Z", false},
      {"2026-01-01T12:00:00+00:00", false}, {"2026-01-01T12:00:00", false}, {"2026-01-01 12:00:00Z", false},
      {"2026-01-01T12:00:00.Z", false},   {"2026-01-01T12:00:00.123456789Z", true}, {"26-01-01T12:00:00Z", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(parseTimestamp(text).has_value(), ok) << text;
}

TEST(ValueTypes, InstantsAndVersionsCompareExactly) {
  const auto epoch = *parseTimestamp("1970-01-01T00:00:00.000Z");
  EXPECT_EQ(compareInstants(*parseTimestamp("1970-01-01T00:00:00.001Z"), epoch), 1);
  EXPECT_EQ(compareInstants(*parseTimestamp("1970-01-01T00:00:00Z"), epoch), 0);
  EXPECT_EQ(compareInstants(*parseTimestamp("1969-12-31T23:59:59.9999Z"), epoch), -1);
  EXPECT_EQ(compareInstants(*parseTimestamp("2026-01-01T00:00:00.10Z"), *parseTimestamp("2026-01-01T00:00:00.1Z")), 0);

  EXPECT_EQ(compareVersions("1.0.10", "1.0.9"), 1);
  EXPECT_EQ(compareVersions("1.2.0", "1.10.0"), -1);
  EXPECT_EQ(compareVersions("01.0.0", "1.0.0"), 0);
  EXPECT_EQ(compareVersions("99999999999999999999.0.0", "99999999999999999998.9.9"), 1);
}

TEST(ValueTypes, TextNeedsItsEnglishVersion) {
  using schema::check;
  EXPECT_TRUE(check(types::text(), Json("hello")).ok());
  EXPECT_TRUE(check(types::text(), Json::parse(R"({"en-US":"hi","de-DE":"hallo"})")).ok());
  const auto noEnglish = check(types::text(), Json::parse(R"({"de-DE":"hallo"})"));
  ASSERT_EQ(noEnglish.issues.size(), 1u);
  EXPECT_EQ(noEnglish.issues[0].message, "a text needs its en-US version");
  EXPECT_EQ(noEnglish.issues[0].code, "custom");
  const auto empty = check(types::text(), Json(""));
  ASSERT_EQ(empty.issues.size(), 1u);
  EXPECT_EQ(empty.issues[0].code, "too_small");
  EXPECT_FALSE(check(types::text(), Json::parse(R"({"en-US":""})")).ok());
  EXPECT_FALSE(check(types::text(), Json::parse(R"({"english":"hi","en-US":"hi"})")).ok());
}

TEST(ValueTypes, AxisNeedsADirection) {
  const auto zero = schema::check(types::axis(), Json::parse("[0,0,0]"));
  ASSERT_EQ(zero.issues.size(), 1u);
  EXPECT_EQ(zero.issues[0].message, "an axis needs a direction, not zero length");
  EXPECT_TRUE(schema::check(types::axis(), Json::parse("[0,-1,0]")).ok());
}

TEST(ValueTypes, DayStagesReadByName) {
  EXPECT_EQ(*schema::check(types::dayStage(), Json("afternoon")).value, DayStage::afternoon);
  EXPECT_FALSE(schema::check(types::dayStage(), Json("noon")).ok());
  EXPECT_EQ(types::dayStage().write(DayStage::dusk), Json("dusk"));
}

TEST(JsonParsing, MalformedInputFailsWithTheParsersMessage) {
  for (const char* text : {"", "{", "[1,]", "{\"a\":}", "nul", "\"\xff\"", "1 2", "{\"a\":1}}"}) {
    EXPECT_THROW(parseJson(std::string_view(text)), Error) << text;
  }
}

TEST(JsonParsing, DepthIsLimitedWhileParsing) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_NO_THROW(parseJson(nested(kMaxJsonDepth)));
  EXPECT_THROW(parseJson(nested(kMaxJsonDepth + 1)), Error);
  // Far deeper than any stack could copy or destroy recursively.
  EXPECT_THROW(parseJson(nested(1'000'000)), Error);
  EXPECT_THROW(parseJson(std::string(1'000'000, '[')), Error);
}

TEST(JsonParsing, NumbersBeyondADoubleAreInfiniteAndNoContentNumber) {
  for (const char* text : {"1e400", "-1e400"}) {
    const auto r = schema::check(schema::number(), parseJson(std::string_view(text)));
    ASSERT_EQ(r.issues.size(), 1u) << text;
    EXPECT_EQ(r.issues[0].message, "expected a finite number");
  }
  // A long integer still parses, as the nearest double, and is then no exact integer.
  const auto long_ = parseJson(std::string_view("123456789012345678901234567890"));
  EXPECT_TRUE(schema::check(schema::number(), long_).ok());
  EXPECT_FALSE(schema::check(schema::integer(), long_).ok());
}

}  // namespace
}  // namespace nook
