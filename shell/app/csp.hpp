#pragma once
// The content-security policy of HTML answers and the per-answer nonces of the page's inline
// boot style and script.
#include <string>
#include <string_view>
#include <vector>

namespace nook::shell {

// Spelled the same in the game page; every occurrence is replaced on every HTML answer.
inline constexpr std::string_view kStyleNoncePlaceholder = "__ORRIN_STYLE_NONCE__";
inline constexpr std::string_view kScriptNoncePlaceholder = "__ORRIN_SCRIPT_NONCE__";

// 16 bytes from the system's random source, base64: only [A-Za-z0-9+/=], so it cannot leave
// the attribute it is put into. Throws nook::Error when the system gives no randomness.
std::string freshNonce();

class ContentSecurityPolicy {
 public:
  // connectSources follow 'self' in connect-src (the app origin, the product origins).
  explicit ContentSecurityPolicy(std::vector<std::string> connectSources);

  std::string headerValue(std::string_view styleNonce, std::string_view scriptNonce) const;

 private:
  std::vector<std::string> connectSources_;
};

struct HtmlAnswer {
  std::string body;
  std::string policy;
};

// Substitutes fresh nonces for the placeholders in `html` and gives the matching policy.
HtmlAnswer prepareHtmlAnswer(std::string html, const ContentSecurityPolicy& policy);

// Every occurrence of `from` in `text` replaced by `to`.
void replaceAll(std::string& text, std::string_view from, std::string_view to);

}  // namespace nook::shell
