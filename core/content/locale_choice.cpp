#include "content/locale_choice.hpp"

#include <algorithm>
#include <cctype>

namespace nook {
namespace {

// "de-AT" and "DE" share the language "de".
bool sameLanguage(std::string_view a, std::string_view b) {
  a = a.substr(0, a.find('-'));
  b = b.substr(0, b.find('-'));
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

}  // namespace

std::string chooseLocale(const std::vector<std::string>& preferred, const std::vector<std::string>& available) {
  for (const std::string& tag : preferred) {
    if (std::find(available.begin(), available.end(), tag) != available.end()) return tag;
    const auto related = std::find_if(available.begin(), available.end(),
                                      [&](const std::string& candidate) { return sameLanguage(candidate, tag); });
    if (related != available.end()) return *related;
  }
  return std::string(kFallbackLocale);
}

}  // namespace nook
