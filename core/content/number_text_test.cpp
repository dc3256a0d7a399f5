/*
 * Runs numberText over a table of doubles and compares each result with its exact expected text.
 */
#include "content/number_text.hpp"

#include <gtest/gtest.h>

namespace nook {
namespace {

TEST(NumberText, WrittenAsTheScriptWritesNumbers) {
  // Both switches to exponent form are straddled: 1e20 (n = 21) stays plain and 1e21 (n = 22)
  // doesn't; 0.000001 (n = -5) stays plain and 1e-7 (n = -6) doesn't.
  const std::vector<std::pair<double, const char*>> cases = {
      {0, "0"},           {30, "30"},           {-2.5, "-2.5"},     {0.1, "0.1"},          {1e-7, "1e-7"},
      {0.000001, "0.000001"}, {123456789012, "123456789012"}, {1e21, "1e+21"}, {1.5e-10, "1.5e-10"},
      {1e20, "100000000000000000000"}, {1.0 / 3, "0.3333333333333333"}, {3600, "3600"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(numberText(v), text) << v;
}

}  // namespace
}  // namespace nook
