/*
 * Assembles the shell's description from the product constants, the embedded file table and the
 * icons. Each check throws Error as soon as it fails, so a caller gets either a complete
 * description or none. The result points into the file table and the icon bytes instead of copying
 * them, so both must outlive it.
 */
#include "app/app_description.hpp"

#include <cctype>
#include <cstdlib>

#include "app/kv_store.hpp"
#include "base/error.hpp"
#include "nook/product_config.hpp"

namespace nook::shell {
namespace {

HttpsOrigin configuredOrigin(std::string_view key, std::string_view value) {
  std::optional<HttpsOrigin> origin = parseOriginConfig(value);
  if (!origin) throw Error(std::string(key) + " " + std::string(value) + " is not an https origin");
  return *origin;
}

bool isApplicationId(std::string_view id) {
  // Reverse DNS: at least two dot-separated elements of letters, digits, '-' and '_'.
  if (id.empty() || id.size() > 255 || id.front() == '.' || id.back() == '.') return false;
  int dots = 0;
  // Starting as if after a dot applies the element rules to the first character too: "1a.b" fails
  // at '1', just as "a.1b" does.
  char previous = '.';
  for (char c : id) {
    if (c == '.') {
      if (previous == '.') return false;
      ++dots;
    } else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
      return false;
    } else if (previous == '.' && std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
    previous = c;
  }
  // A single element such as "nook" has no dot and is refused.
  return dots >= 1;
}

}  // namespace

AppDescription buildAppDescription(const FileTable& files, std::span<const Icon> icons) {
  AppDescription d;
  d.productName = product::name;
  d.version = product::version;
  d.applicationId = product::applicationId;
  if (!isApplicationId(d.applicationId)) {
    throw Error("application identifier " + d.applicationId + " is not reverse-DNS");
  }

  d.files = &files;
  d.window.title = d.productName;
  // The page is stored without a leading slash but looked up with one: "game/index.html" is found
  // as "/game/index.html".
  if (!files.find("/" + d.window.page)) throw Error("the page " + d.window.page + " is not embedded");

  // Both origins are parsed before the policy is built from the same constants, so malformed text
  // throws first.
  HttpsOrigin website = configuredOrigin("websiteOrigin", product::websiteOrigin);
  HttpsOrigin alternate = configuredOrigin("alternateOrigin", product::alternateOrigin);
  d.policy = ContentSecurityPolicy({std::string(kAppOrigin), std::string(product::websiteOrigin),
                                    std::string(product::alternateOrigin)});
  d.allowList = UrlAllowList({website, alternate}, macAppStoreReviewLink(product::appStoreId));
  d.permissions = gameShellPermissions();

  // 32 * 32 pixels of 4 bytes make 4096.
  if (icons.empty() || icons.front().size != 32 || icons.front().rgba.size() != 4096) {
    throw Error("the default window icon is not 32 x 32 RGBA");
  }
  for (const Icon& icon : icons) {
    if (icon.rgba.size() != static_cast<std::size_t>(icon.size) * icon.size * 4) {
      throw Error("window icon of size " + std::to_string(icon.size) + " has the wrong length");
    }
  }
  // This copies the Icon records, not the pixels their spans refer to.
  d.icons.assign(icons.begin(), icons.end());

  d.dataDirectory = userDataDirectory(std::getenv, d.applicationId);
  return d;
}

}  // namespace nook::shell
