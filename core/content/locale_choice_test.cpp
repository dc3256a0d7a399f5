#include "content/locale_choice.hpp"

#include <gtest/gtest.h>

namespace nook {
namespace {

struct Choice {
  std::vector<std::string> preferred;
  std::vector<std::string> available;
  std::string want;
};

TEST(ChooseLocale, FirstPreferredTagDecidesExactBeforeLanguage) {
  const Choice cases[] = {
      {{"de-AT", "en-GB"}, {"en-US", "de-DE"}, "de-DE"},  // the language of the first preferred tag
      {{"fr-FR"}, {"en-US"}, "en-US"},
      {{"en-us"}, {"en-US", "de-DE"}, "en-US"},  // not exact, but the same language
      {{"en-GB", "de-DE"}, {"de-DE", "en-US"}, "en-US"},  // the first preferred tag decides
      {{"de-CH"}, {"en-US", "de-AT", "de-DE"}, "de-AT"},  // the first tag with that language
      {{"de-DE"}, {"de-AT", "de-DE"}, "de-DE"},  // exact beats language
      {{"DE"}, {"en-US", "de-DE"}, "de-DE"},  // a bare language, in capitals
      {{"fr-FR"}, {}, "en-US"},
      {{}, {"en-US", "de-DE"}, "en-US"},
  };
  for (const Choice& c : cases) {
    EXPECT_EQ(chooseLocale(c.preferred, c.available), c.want) << testing::PrintToString(c.preferred);
  }
}

}  // namespace
}  // namespace nook
