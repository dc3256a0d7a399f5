#pragma once
// Which of a bundle's locales speaks to the user: one rule for the page's texts and the desktop
// window's own messages, so both always speak the same language.
#include <string>
#include <string_view>
#include <vector>

namespace nook {

// The locale every bundle is read in when nothing nearer is wanted.
inline constexpr std::string_view kFallbackLocale = "en-US";

// For each preferred tag in order: the bundle's tag that equals it (letter case included), else
// the first of the bundle's tags with its language part; en-US when no preferred tag matches.
std::string chooseLocale(const std::vector<std::string>& preferred, const std::vector<std::string>& available);

}  // namespace nook
