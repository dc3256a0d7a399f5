#include "app/url_policy.hpp"

#include <gtest/gtest.h>

namespace nook::shell {
namespace {

UrlAllowList allowList() {
  return UrlAllowList({*parseOriginConfig("https://mossmellow.example"),
                       *parseOriginConfig("https://www.mossmellow.example")},
                      macAppStoreReviewLink("0000000000"));
}

TEST(UrlAllowList, AllowsHttpsOnTheProductOriginsAndTheReviewLink) {
  UrlAllowList list = allowList();
  for (std::string_view url : {
           "https://mossmellow.example",
           "https://mossmellow.example/",
           "https://mossmellow.example/support/?from=game#contact",
           "https://mossmellow.example?x=1",
           "HTTPS://MossMellow.EXAMPLE/privacy/",
           "https://mossmellow.example:443/legal/",
           "https://www.mossmellow.example/a%20b",
           // As the page's URL parser writes them: these stay unescaped after the authority.
           "https://mossmellow.example/a|b^c", "https://mossmellow.example/?q={a}|`b`#x^{y}",
           "macappstore://apps.apple.com/app/id0000000000?action=write-review",
       }) {
    EXPECT_TRUE(list.allows(url)) << url;
  }
}

TEST(UrlAllowList, RefusesOtherOriginsAndAmbiguousForms) {
  UrlAllowList list = allowList();
  for (std::string_view url : {
           "", "http://mossmellow.example/", "https://evil.example/",
           "https://mossmellow.example.evil.example/",
           "https://evilmossmellow.example/",
           "https://apps.mossmellow.example/",                 // a third host of the product
           "https://mossmellow.example@evil.example/",         // userinfo: the host is evil
           "https://evil.example@mossmellow.example/",         // userinfo refused outright
           "https://mossmellow.example:@evil.example/",
           "https://mossmellow.example\\@evil.example/",       // parsers disagree on '\'
           "https://mossmellow.example\\.evil.example/",
           "https://mossmellow.example|@evil.example/", "https://mossmellow.example^/",
           "https://mossmellow.example:44|3/", "https://{mossmellow.example}/",
           "https://mossmellow.example/a\\b", "https://mossmellow.example/a b", "https://mossmellow.example/<a>",
           "https://mossmellow.example:8443/",
           "https://mossmellow.example:/",
           "https://mossmellow.example:0443x/",
           "https://mossmellow.example./",                     // trailing dot: another origin
           "https://mossmellow%2eexample/",
           "https://mossmellow.example%2f@evil.example/",
           "https://mossmellow.example/%zz",
           "https:mossmellow.example/", "https:/mossmellow.example/", "//mossmellow.example/",
           " https://mossmellow.example/", "https://mossmellow.example/ ",
           "https://mossmellow.example/\n", "https://mossmellow.example/\t",
           "https://m\xc3\xb6ssmellow.example/", "https://[::1]/", "https://127.0.0.1/",
           "javascript:alert(1)//https://mossmellow.example/",
           "file:///etc/passwd", "mailto:hello@mossmellow.example", "tel:+100",
           "https://evil.example/?next=https://mossmellow.example/",
           "macappstore://apps.apple.com/app/id0000000000?action=write-review&x=1",
           "macappstore://apps.apple.com/app/id1111111111?action=write-review",
           "MACAPPSTORE://apps.apple.com/app/id0000000000?action=write-review",
       }) {
    EXPECT_FALSE(list.allows(url)) << url;
  }
}

TEST(UrlAllowList, ConfiguredOriginsAreSchemeAndHostOnly) {
  EXPECT_EQ(parseOriginConfig("https://Mossmellow.example"),
            (HttpsOrigin{"mossmellow.example", 443}));
  EXPECT_EQ(parseOriginConfig("https://localhost:8443"), (HttpsOrigin{"localhost", 8443}));
  for (std::string_view bad : {"http://mossmellow.example", "https://mossmellow.example/",
                               "mossmellow.example", "https://"}) {
    EXPECT_EQ(parseOriginConfig(bad), std::nullopt) << bad;
  }
}

TEST(UrlAllowList, ReviewLinkEncodesTheId) {
  EXPECT_EQ(macAppStoreReviewLink("12 34/&"),
            "macappstore://apps.apple.com/app/id12%2034%2F%26?action=write-review");
}

}  // namespace
}  // namespace nook::shell
