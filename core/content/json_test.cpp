#include "content/json.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "base/error.hpp"

namespace nook {
namespace {

// What the page's JSON.parse then JSON.stringify make of each text.
TEST(JsonText, ReadsAndWritesWhatThePagesJsonDoes) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(["a\ud800b"])", R"(["a\ud800b"])"},
      {R"(["\udc00\ud800", "\ud800\u0041", "\ud800\\"])", R"(["\udc00\ud800","\ud800A","\ud800\\"])"},
      {R"(["\ud83d\ude00", "\u00e9\/"])", "[\"\xF0\x9F\x98\x80\",\"\xC3\xA9/\"]"},
      {"[1e999, -1e999, 1e-999, 0.5e400, 1234e-500]", "[null,null,0.0,null,0.0]"},
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {"[-5, 18446744073709551615, 18446744073709551616, 1.0, -0, 2.5e1]",
       "[-5,18446744073709551615,1.8446744073709552e+19,1.0,0,25.0]"},
      {"\xEF\xBB\xBF {\"\\t\":\"\\u0001\\n\"}", R"({"\t":"\u0001\n"})"},
  };
  for (const auto& [text, written] : cases) {
    EXPECT_EQ(jsonText(parseJson(std::string_view(text))), written) << text;
  }
  EXPECT_EQ(parseJson(std::string_view(R"("\ud800")")).get<std::string>(), "\xED\xA0\x80");
  const Json big = parseJson(std::string_view("[1e999,-1e999]"));
  EXPECT_TRUE(std::isinf(big[0].get<double>()) && big[0].get<double>() > 0);
  EXPECT_TRUE(std::isinf(big[1].get<double>()) && big[1].get<double>() < 0);
}

TEST(JsonText, RefusesWhatIsNotJson) {
  for (const char* text : {"01", "1.", "-", "1e", "[1,]", "{\"a\" 1}", "{'a':1}", "\"\\x\"", "\"\\u12\"",
                           "\"a\nb\"", "\"\xED\xA0\x80\"", "\"\xC0\xAF\"", "tru", "[1] [2]", "NaN"}) {
    EXPECT_THROW(parseJson(std::string_view(text)), Error) << text;
  }
  try {
    parseJson(std::string_view("{\n  \"a\": [1, }"));
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "invalid JSON at line 2, column 12: expected a value");
  }
}

// The writer is nlohmann's own format wherever the text is plain UTF-8.
TEST(JsonText, WritesAsTheLibraryDumpsPlainValues) {
  const Json value = parseJson(std::string_view(
      R"({"a":[1,-2,0.1,1e300,true,null,{},[]],"b":{"c":"x\"y\\z\u001f\u007f","d":[{"e":[]}]},"é":"ünï"})"));
  EXPECT_EQ(jsonText(value), value.dump());
  EXPECT_EQ(prettyJson(value), value.dump(2));
  EXPECT_EQ(jsonText(Json("bad \xFF byte")), "\"bad \xEF\xBF\xBD byte\"");
}

// Large objects are indexed; order, lookups and removal must still agree with a plain list.
TEST(JsonObject, ManyKeysKeepTheirOrderThroughInsertAndErase) {
  std::string text = "{";
  for (int i = 0; i < 1000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  text += ",\"k7\":-7}";
  Json object = parseJson(std::string_view(text));
  ASSERT_EQ(object.size(), 1000u);
  EXPECT_EQ(object["k7"], -7);
  EXPECT_EQ(object.begin().key(), "k0");
  for (int i = 0; i < 1000; i += 3) object.erase("k" + std::to_string(i));
  object["new"] = 1;
  int expected = 1, count = 0;
  for (const auto& [key, value] : object.items()) {
    if (key == "new") break;
    EXPECT_EQ(key, "k" + std::to_string(expected));
    expected += expected % 3 == 1 ? 1 : 2;
    ++count;
  }
  EXPECT_EQ(count, 666);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(object.contains("k" + std::to_string(i)), i % 3 != 0) << i;
  EXPECT_EQ(object.find("new").value(), 1);
  const Json copy = object;
  EXPECT_EQ(copy, object);
  EXPECT_EQ(copy.at("k998"), 998);
  EXPECT_EQ(object.size(), 667u);
  object.clear();
  EXPECT_FALSE(object.contains("k1"));
}

}  // namespace
}  // namespace nook
