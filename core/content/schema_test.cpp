// The schema layer's behaviours, on small records made up for the purpose.
#include "content/schema.hpp"

#include <gtest/gtest.h>

#include "content/value_types.hpp"

namespace nook::schema {
namespace {

struct Inner {
  double x = 0;
};
struct Record {
  std::string name;
  std::int64_t count = 0;
  bool flag = false;
  std::optional<std::string> note;
  std::vector<Inner> items;
};

Schema<Record> recordSchema() {
  Schema<Inner> inner = object<Inner>().field("x", &Inner::x, fraction()).build();
  return object<Record>()
      .field("name", &Record::name, nonEmptyText())
      .field("count", &Record::count, integer(0, 10))
      .field("flag", &Record::flag, boolean(), true)
      .optional("note", &Record::note, anyText())
      .field("items", &Record::items, arrayOf(inner, 1, 3))
      .rule([](const Record& r, Context& c) {
        if (r.count > static_cast<std::int64_t>(r.items.size())) c.reportAt({"count"}, "custom", "more counted than held");
      })
      .build();
}

Json pathOf(const Issue& i) { return issuesToJson({i})[0]["path"]; }

TEST(Schema, DefaultsFillAndUnknownFieldsAreDropped) {
  const auto r = check(recordSchema(), Json::parse(R"({"name":"a","count":1,"items":[{"x":0.5,"extra":1}],"zzz":2})"));
  ASSERT_TRUE(r.ok()) << issuesText(r.issues);
  EXPECT_TRUE(r.value->flag);
  EXPECT_FALSE(r.value->note);
  EXPECT_EQ(recordSchema().write(*r.value).dump(), R"({"name":"a","count":1,"flag":true,"items":[{"x":0.5}]})");
}

TEST(Schema, EveryIssueIsReportedWithItsPath) {
  const auto r = check(recordSchema(), Json::parse(R"({"count":11,"flag":null,"items":[{"x":2},{}]})"));
  ASSERT_FALSE(r.ok());
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& i : r.issues) got.emplace_back(i.code, pathOf(i).dump());
  const std::vector<std::pair<std::string, std::string>> want = {
      {"missing", R"(["name"])"},           {"out_of_range", R"(["count"])"}, {"invalid_type", R"(["flag"])"},
      {"out_of_range", R"(["items",0,"x"])"}, {"missing", R"(["items",1,"x"])"}};
  EXPECT_EQ(got, want);
}

TEST(Schema, WholeRecordRuleRunsOnlyAfterFieldsPass) {
  auto r = check(recordSchema(), Json::parse(R"({"name":"a","count":3,"items":[{"x":0}]})"));
  ASSERT_EQ(r.issues.size(), 1u);
  EXPECT_EQ(r.issues[0].code, "custom");
  EXPECT_EQ(pathOf(r.issues[0]).dump(), R"(["count"])");
  r = check(recordSchema(), Json::parse(R"({"name":"","count":3,"items":[{"x":0}]})"));
  ASSERT_EQ(r.issues.size(), 1u);  // only the empty name; the rule did not run
  EXPECT_EQ(r.issues[0].code, "too_small");
}

TEST(Schema, FailureTextIsTheIssueListWithTwoSpaceIndent) {
  try {
    validate(recordSchema(), Json::parse(R"({"name":"a","count":1,"items":[]})"));
    FAIL();
  } catch (const ValidationError& e) {
    const auto text = std::string(e.what());
    EXPECT_EQ(text, issuesText(e.issues()));
    const auto parsed = Json::parse(text);
    EXPECT_EQ(parsed[0]["path"].dump(), R"(["items"])");
    EXPECT_EQ(parsed[0].begin().key(), "code");
    EXPECT_NE(text.find("\n  {\n    \"code\""), std::string::npos);
  }
}

TEST(Schema, ArrayLengthsAndTuples) {
  const auto limits = arrayOf(number(), 1, 2);
  EXPECT_FALSE(check(limits, Json::array()).ok());
  EXPECT_TRUE(check(limits, Json::parse("[1,2]")).ok());
  EXPECT_FALSE(check(limits, Json::parse("[1,2,3]")).ok());
  EXPECT_FALSE(check(types::vec3(), Json::parse("[1,2]")).ok());
  EXPECT_FALSE(check(types::vec3(), Json::parse("[1,2,\"3\"]")).ok());
  EXPECT_EQ(check(types::vec4(), Json::parse("[1,2,3,4.5]")).value->at(3), 4.5);
}

TEST(Schema, MapsKeepKeyOrderAndCheckKeys) {
  const auto m = mapOf(identifierKey(), integer());
  const auto r = check(m, Json::parse(R"({"zeta":1,"alpha":2,"mid-3":3})"));
  ASSERT_TRUE(r.ok());
  std::vector<std::string> keys;
  for (const auto& [k, _] : *r.value) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid-3"}));
  const auto bad = check(m, Json::parse(R"({"Bad":1,"ok":"x"})"));
  ASSERT_EQ(bad.issues.size(), 2u);
  EXPECT_EQ(bad.issues[0].code, "invalid_key");
  EXPECT_EQ(pathOf(bad.issues[0]).dump(), R"(["Bad"])");
  EXPECT_EQ(pathOf(bad.issues[1]).dump(), R"(["ok"])");
}

TEST(Schema, FixedKeysNeedEveryKeyAndPartialKeysDropOthers) {
  const auto fixed = fixedKeys<double, 3>({"a", "b", "c"}, number());
  const auto missing = check(fixed, Json::parse(R"({"c":1,"a":2,"x":0})"));
  ASSERT_EQ(missing.issues.size(), 1u);
  EXPECT_EQ(pathOf(missing.issues[0]).dump(), R"(["b"])");
  const auto full = check(fixed, Json::parse(R"({"c":3,"b":2,"a":1})"));
  EXPECT_EQ(*full.value, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(fixed.write(*full.value).dump(), R"({"a":1,"b":2,"c":3})");

  const auto partial = partialKeys<double>({"a", "b"}, number());
  const auto some = check(partial, Json::parse(R"({"b":1,"q":"ignored"})"));
  ASSERT_TRUE(some.ok());
  EXPECT_EQ(some.value->size(), 1u);
  EXPECT_TRUE(some.value->contains("b"));
}

TEST(Schema, LiteralsAndWords) {
  EXPECT_TRUE(check(literal(1), Json::parse("1.0")).ok());
  EXPECT_FALSE(check(literal(1), Json::parse("2")).ok());
  EXPECT_FALSE(check(literal(1), Json::parse("\"1\"")).ok());
  EXPECT_TRUE(check(literal(std::string("box")), Json("box")).ok());
  EXPECT_FALSE(check(literal(std::string("box")), Json("tube")).ok());
}

struct Circle {
  double r = 0;
};
struct Square {
  double side = 0;
};

TEST(Schema, FirstPassingAlternativeWinsAfterDroppingUnknownFields) {
  const auto shape = firstOf<Circle, Square>("a circle or a square",
                                             object<Circle>().field("r", &Circle::r, positiveNumber()).build(),
                                             object<Square>().field("side", &Square::side, positiveNumber()).build());
  const auto both = check(shape, Json::parse(R"({"side":2,"r":1})"));
  ASSERT_TRUE(both.ok());
  EXPECT_EQ(both.value->index(), 0u);
  EXPECT_EQ(shape.write(*both.value).dump(), R"({"r":1})");
  const auto square = check(shape, Json::parse(R"({"side":2,"r":-1})"));
  ASSERT_TRUE(square.ok());
  EXPECT_EQ(square.value->index(), 1u);
  const auto neither = check(shape, Json::parse(R"({"q":1})"));
  ASSERT_EQ(neither.issues.size(), 1u);
  EXPECT_EQ(neither.issues[0].code, "invalid_union");
}

struct Tree {
  std::string label;
  std::vector<Tree> children;
};

TEST(Schema, RecursiveShapesNestToAnyDepth) {
  const auto tree = recursive<Tree>([](const Schema<Tree>& self) {
    return object<Tree>().field("label", &Tree::label, nonEmptyText()).field("children", &Tree::children, arrayOf(self), {}).build();
  });
  Json deep = {{"label", "leaf"}};
  for (int i = 0; i < 60; ++i) deep = Json{{"label", "n"}, {"children", Json::array({deep})}};
  EXPECT_TRUE(check(tree, deep).ok());
  Json bad = {{"label", "root"}, {"children", {{{"label", "a"}, {"children", {{{"label", ""}}}}}}}};
  const auto r = check(tree, bad);
  ASSERT_EQ(r.issues.size(), 1u);
  EXPECT_EQ(pathOf(r.issues[0]).dump(), R"(["children",0,"children",0,"label"])");
}

// Fields are read in place; what a record starts with must not show through what was read.
struct Seeded {
  OrderedMap<double> weights{{"seed", 1}};
  Inner inner{0.25};
  std::optional<Inner> extra = Inner{0.5};
};

TEST(Schema, ReadFieldsReplaceTheRecordsOwnStartingValues) {
  const auto seeded = object<Seeded>()
                          .field("weights", &Seeded::weights, mapOf(anyKey(), number()))
                          .field("inner", &Seeded::inner, object<Inner>().build())
                          .optional("extra", &Seeded::extra, object<Inner>().build())
                          .build();
  const auto r = check(seeded, Json::parse(R"({"weights":{"a":2},"inner":{},"extra":{}})"));
  ASSERT_TRUE(r.ok()) << issuesText(r.issues);
  EXPECT_EQ(r.value->weights, (OrderedMap<double>{{"a", 2}}));
  EXPECT_EQ(r.value->inner.x, 0);
  EXPECT_EQ(r.value->extra->x, 0);
  // An absent optional field keeps nothing read, and the record's own value stays.
  EXPECT_EQ(check(seeded, Json::parse(R"({"weights":{},"inner":{}})")).value->extra->x, 0.5);
}

TEST(Schema, NumbersMustBeFiniteAndIntegersExact) {
  EXPECT_FALSE(check(number(), Json(std::numeric_limits<double>::infinity())).ok());
  EXPECT_TRUE(check(integer(), Json::parse("9007199254740992")).ok());
  EXPECT_FALSE(check(integer(), Json::parse("9007199254740993")).ok());
  EXPECT_FALSE(check(integer(), Json::parse("18446744073709551615")).ok());
  EXPECT_FALSE(check(integer(), Json::parse("1.5")).ok());
  EXPECT_TRUE(check(integer(), Json::parse("3.0")).ok());
  EXPECT_FALSE(check(integer(0), Json::parse("-1")).ok());
  EXPECT_FALSE(check(positiveNumber(), Json(0)).ok());
  EXPECT_TRUE(check(nonNegativeNumber(), Json(0)).ok());
  EXPECT_TRUE(check(fraction(), Json(1)).ok());
  EXPECT_FALSE(check(fraction(), Json(1.0001)).ok());
}

TEST(Schema, WrongTypesAtEveryLevelAreIssuesNotCrashes) {
  for (const char* text : {"null", "1", "\"x\"", "[]", "true", R"({"name":{},"count":[],"items":{"x":1}})",
                           R"({"name":"a","count":1,"items":[null,1,"x",[]]})"}) {
    const auto r = check(recordSchema(), Json::parse(text));
    EXPECT_FALSE(r.ok()) << text;
    EXPECT_FALSE(r.issues.empty()) << text;
  }
}

}  // namespace
}  // namespace nook::schema
