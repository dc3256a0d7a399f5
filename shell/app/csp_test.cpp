#include "app/csp.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "app/content_type.hpp"

namespace nook::shell {
namespace {

const ContentSecurityPolicy kPolicy({"nook://app", "https://a.example", "https://b.example"});

TEST(ContentSecurityPolicy, HoldsEveryDirectiveWithTheNonces) {
  EXPECT_EQ(kPolicy.headerValue("S", "J"),
            "default-src 'self'; img-src 'self' data: blob:; font-src 'self' data:; "
            "media-src 'self' data: blob:; style-src 'self' 'unsafe-inline' 'nonce-S'; "
            "script-src 'self' 'wasm-unsafe-eval' 'nonce-J'; worker-src 'self' blob:; "
            "connect-src 'self' nook://app https://a.example https://b.example");
}

TEST(ContentSecurityPolicy, EveryAnswerGetsFreshNoncesForEveryPlaceholder) {
  const std::string html =
      "<style nonce=\"__ORRIN_STYLE_NONCE__\"></style><style nonce=\"__ORRIN_STYLE_NONCE__\">"
      "</style><script nonce=\"__ORRIN_SCRIPT_NONCE__\"></script>";
  HtmlAnswer first = prepareHtmlAnswer(html, kPolicy);
  HtmlAnswer second = prepareHtmlAnswer(html, kPolicy);

  std::smatch m;
  const std::regex shape(
      "<style nonce=\"([A-Za-z0-9+/]{22}==)\"></style><style nonce=\"([^\"]+)\"></style>"
      "<script nonce=\"([A-Za-z0-9+/]{22}==)\"></script>");
  ASSERT_TRUE(std::regex_match(first.body, m, shape)) << first.body;
  EXPECT_EQ(m[1], m[2]);
  EXPECT_NE(m[1], m[3]) << "style and script nonces are drawn separately";
  EXPECT_NE(first.policy.find("'nonce-" + m[1].str() + "'; script-src"), std::string::npos);
  EXPECT_NE(first.policy.find("'nonce-" + m[3].str() + "'; worker-src"), std::string::npos);

  EXPECT_NE(first.body, second.body);
  EXPECT_NE(first.policy, second.policy);
}

TEST(ContentSecurityPolicy, PageWithoutPlaceholdersIsUnchanged) {
  HtmlAnswer answer = prepareHtmlAnswer("<p>__ORRIN_OTHER__</p>", kPolicy);
  EXPECT_EQ(answer.body, "<p>__ORRIN_OTHER__</p>");
}

TEST(ContentType, ByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/game/index.html", "text/html; charset=utf-8"},
      {"/assets/game-Cq.js", "text/javascript; charset=utf-8"},
      {"/assets/game-B8.CSS", "text/css; charset=utf-8"},
      {"/assets/nook-core-Cz.wasm", "application/wasm"},
      {"/bundle/manifest.json", "application/json"},
      {"/assets/font-400-latin.woff2", "font/woff2"},
      {"/assets/loop.ogg", "audio/ogg"},
      {"/og-image.jpg", "image/jpeg"},
      {"/sitemap.xml", "application/xml"},
      {"/robots.txt", "text/plain; charset=utf-8"},
      {"/bundle/0a1d9afa32ec82ccf1c8c4db23c994095e7dcffe72ffc151eb9828f866b60bd5",
       "application/octet-stream"},
      {"/assets.d/noext", "application/octet-stream"},
      {"/.hidden", "application/octet-stream"},
  };
  for (auto [path, type] : cases) EXPECT_EQ(contentTypeFor(path), type) << path;
  EXPECT_TRUE(isHtmlPath("/support/index.html"));
  EXPECT_FALSE(isHtmlPath("/html"));
}

}  // namespace
}  // namespace nook::shell
