#include "app/color.hpp"

#include <gtest/gtest.h>

namespace nook::shell {
namespace {

TEST(ParseColor, AcceptsSixDigitHexInAnyCaseWithSurroundingSpace) {
  EXPECT_EQ(parseColor("  #1B1B1F  "), (Rgba{27, 27, 31, 255}));
  EXPECT_EQ(parseColor("#121214"), kWindowBackground);
  EXPECT_EQ(parseColor("\t\n#aBcDeF\r"), (Rgba{0xab, 0xcd, 0xef, 255}));
  // Non-ASCII white space: ideographic space, no-break space, line separator, en quad.
  EXPECT_EQ(parseColor("\u3000#ffffff\u00a0"), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(parseColor("\u2028\u2000#000000\u2028"), (Rgba{0, 0, 0, 255}));
}

TEST(ParseColor, RefusesEveryOtherForm) {
  for (std::string_view text : {
           "", "#", "#fff", "#1b1b1f80", "1b1b1f", "#1b1b1", "#1b1b1g", "red", "rgb(1, 2, 3)",
           "#+1+2+3",        // signs are not hexadecimal digits
           "# 1b1b1",        // inner space
           "\u200b#1b1b1f",  // zero-width space is not white space
           "#1b1b1\xc3\xa9", // a non-ASCII byte inside the seven
           "#1b1b1f\xff",    // malformed UTF-8 after the colour is not trimmed
       }) {
    EXPECT_EQ(parseColor(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace nook::shell
