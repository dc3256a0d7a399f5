#include "app/url_policy.hpp"

#include "nook/product_config.hpp"

#include <algorithm>
#include <cctype>

namespace nook::shell {
namespace {

bool isUrlChar(unsigned char c) {
  if (std::isalnum(c)) return true;
  static constexpr std::string_view kOthers = "-._~:/?#[]@!$&'()*+,;=%";
  return kOthers.find(static_cast<char>(c)) != std::string_view::npos;
}

// Beyond RFC 3986, what a browser's URL parser leaves unescaped in a path, a query or a
// fragment: the page's links arrive as it writes them. None of these can end the authority.
bool isParserKeptChar(unsigned char c) {
  static constexpr std::string_view kKept = "|^{}`";
  return kKept.find(static_cast<char>(c)) != std::string_view::npos;
}

// Every byte an RFC 3986 character (or, after the authority, one the URL parser keeps) and
// every '%' a complete escape.
bool isWellFormedUrlText(std::string_view url) {
  const std::size_t scheme = url.find("://");
  const std::size_t afterAuthority =
      scheme == std::string_view::npos ? url.size() : std::min(url.size(), url.find_first_of("/?#", scheme + 3));
  for (std::size_t i = 0; i < url.size(); ++i) {
    auto c = static_cast<unsigned char>(url[i]);
    if (!isUrlChar(c) && !(i >= afterAuthority && isParserKeptChar(c))) return false;
    if (c == '%' && (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
                     !std::isxdigit(static_cast<unsigned char>(url[i + 2])))) {
      return false;
    }
  }
  return true;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A DNS host name: dot-separated labels of letters, digits and inner hyphens. No IP literals, no
// escapes, no empty label (which also refuses a trailing dot, a different origin in browsers).
bool isHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = host.find('.', start);
    std::string_view label = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (unsigned char c : label) {
      if (!std::isalnum(c) && c != '-') return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

std::optional<HttpsOrigin> originOf(std::string_view url, bool pathAllowed) {
  if (!isWellFormedUrlText(url)) return std::nullopt;
  constexpr std::string_view kPrefix = "https://";
  if (url.size() < kPrefix.size() || lower(url.substr(0, kPrefix.size())) != kPrefix) {
    return std::nullopt;
  }
  std::string_view rest = url.substr(kPrefix.size());
  std::size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (!pathAllowed && end != std::string_view::npos) return std::nullopt;
  if (authority.find('@') != std::string_view::npos) return std::nullopt;

  HttpsOrigin origin;
  std::size_t colon = authority.find(':');
  std::string_view host = authority.substr(0, colon);
  if (colon != std::string_view::npos) {
    std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5) return std::nullopt;
    int value = 0;
    for (unsigned char c : port) {
      if (!std::isdigit(c)) return std::nullopt;
      value = value * 10 + (c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    origin.port = value;
  }
  if (!isHostName(host)) return std::nullopt;
  origin.host = lower(host);
  return origin;
}

}  // namespace

std::optional<HttpsOrigin> httpsOriginOf(std::string_view url) { return originOf(url, true); }

std::optional<HttpsOrigin> parseOriginConfig(std::string_view origin) {
  return originOf(origin, false);
}

std::string encodeUriComponent(std::string_view text) {
  static constexpr std::string_view kKept = "-_.!~*'()";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || kKept.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string macAppStoreReviewLink(std::string_view appStoreId) {
  return "macappstore://" + std::string(product::appStoreHost) + "/app/id" + encodeUriComponent(appStoreId) +
         "?action=write-review";
}

UrlAllowList::UrlAllowList(std::vector<HttpsOrigin> origins, std::string reviewLink)
    : origins_(std::move(origins)), reviewLink_(std::move(reviewLink)) {}

bool UrlAllowList::allows(std::string_view url) const {
  if (!reviewLink_.empty() && url == reviewLink_) return true;
  std::optional<HttpsOrigin> origin = httpsOriginOf(url);
  return origin && std::find(origins_.begin(), origins_.end(), *origin) != origins_.end();
}

}  // namespace nook::shell
