#include "app/csp.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "base/error.hpp"

namespace nook::shell {

std::string freshNonce() {
  std::array<unsigned char, 16> bytes{};
  if (getentropy(bytes.data(), bytes.size()) != 0) {
    throw Error(std::string("no random bytes for a nonce: ") + std::strerror(errno));
  }
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned value = bytes[i] << 16;
    if (i + 1 < bytes.size()) value |= bytes[i + 1] << 8;
    if (i + 2 < bytes.size()) value |= bytes[i + 2];
    out += kAlphabet[(value >> 18) & 63];
    out += kAlphabet[(value >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(value >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[value & 63] : '=';
  }
  return out;
}

ContentSecurityPolicy::ContentSecurityPolicy(std::vector<std::string> connectSources)
    : connectSources_(std::move(connectSources)) {}

std::string ContentSecurityPolicy::headerValue(std::string_view styleNonce,
                                               std::string_view scriptNonce) const {
  std::string connect = "'self'";
  for (const std::string& source : connectSources_) connect += " " + source;
  // 'wasm-unsafe-eval' lets WebKit compile the core's WebAssembly; it permits no script eval.
  return "default-src 'self'; "
         "img-src 'self' data: blob:; "
         "font-src 'self' data:; "
         "media-src 'self' data: blob:; "
         "style-src 'self' 'unsafe-inline' 'nonce-" + std::string(styleNonce) + "'; "
         "script-src 'self' 'wasm-unsafe-eval' 'nonce-" + std::string(scriptNonce) + "'; "
         "worker-src 'self' blob:; "
         "connect-src " + connect;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

HtmlAnswer prepareHtmlAnswer(std::string html, const ContentSecurityPolicy& policy) {
  std::string styleNonce = freshNonce();
  std::string scriptNonce = freshNonce();
  replaceAll(html, kStyleNoncePlaceholder, styleNonce);
  replaceAll(html, kScriptNoncePlaceholder, scriptNonce);
  return {std::move(html), policy.headerValue(styleNonce, scriptNonce)};
}

}  // namespace nook::shell
