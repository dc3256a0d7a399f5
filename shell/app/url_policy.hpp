#pragma once
// Which URLs the opener hands to the system: https on the two product origins, any path, and the
// store's review link. The check is strict on purpose: a URL that two parsers could read
// differently (userinfo, backslashes, spaces, stray escapes) is refused rather than interpreted.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nook::shell {

struct HttpsOrigin {
  std::string host;  // lower case
  int port = 443;
  friend bool operator==(const HttpsOrigin&, const HttpsOrigin&) = default;
};

// The origin a URL belongs to, when it is an absolute https URL in the strict form (RFC 3986
// characters only, no userinfo, a plain host name, a numeric port if any).
std::optional<HttpsOrigin> httpsOriginOf(std::string_view url);

// A configured origin such as "https://mossmellow.example": scheme and host, no path.
std::optional<HttpsOrigin> parseOriginConfig(std::string_view origin);

// The Mac App Store's review link for an application id, as the page builds it.
std::string macAppStoreReviewLink(std::string_view appStoreId);

// encodeURIComponent of JavaScript.
std::string encodeUriComponent(std::string_view text);

class UrlAllowList {
 public:
  UrlAllowList(std::vector<HttpsOrigin> origins, std::string reviewLink);
  bool allows(std::string_view url) const;

 private:
  std::vector<HttpsOrigin> origins_;
  std::string reviewLink_;
};

}  // namespace nook::shell
