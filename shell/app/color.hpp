#pragma once
// Colours as the page's theme writes them: "#rrggbb" and nothing else.
#include <cstdint>
#include <optional>
#include <string_view>

namespace nook::shell {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// The window's colour before the page paints; the page's --orrin-bg has the same value.
inline constexpr Rgba kWindowBackground{18, 18, 20, 255};

// Six-digit hexadecimal with a leading '#', surrounded by any Unicode white space; alpha is 255.
// Three- and eight-digit forms, names and functional notations give nothing.
std::optional<Rgba> parseColor(std::string_view text);

// Unicode white space trimmed from both ends of UTF-8 text.
std::string_view trimUnicodeSpace(std::string_view text);

}  // namespace nook::shell
