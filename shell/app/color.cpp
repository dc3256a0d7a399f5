/*
 * Reads "#rrggbb" text into an opaque colour after trimming Unicode white space from both ends.
 * Trimming decodes UTF-8 one code point at a time, forwards from the start and backwards from the
 * end, and stops at the first that is not a space or not well formed.
 */
#include "app/color.hpp"

namespace nook::shell {
namespace {

bool isUnicodeSpace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The code point that starts at `at`, and its length; length 0 for bytes that do not start a
// well-formed sequence (those are never white space, so trimming stops there).
std::pair<char32_t, std::size_t> decodeAt(std::string_view s, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(at);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                           : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > s.size()) return {0, 0};
  // The mask keeps the lead byte's payload bits. For E3 80 80 the length is 3 and the mask 0x0F,
  // leaving 3; two shifts by six then give 0x3000, which counts as a space.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  return {c, length};
}

// Start of the code point that ends just before `end`.
std::size_t previousStart(std::string_view s, std::size_t end) {
  // Needs end > 0. It steps back over at most three continuation bytes, the most a sequence has.
  std::size_t at = end - 1;
  while (at > 0 && end - at < 4 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  return at;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view trimUnicodeSpace(std::string_view text) {
  while (!text.empty()) {
    auto [c, length] = decodeAt(text, 0);
    if (length == 0 || !isUnicodeSpace(c)) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    std::size_t start = previousStart(text, text.size());
    auto [c, length] = decodeAt(text, start);
    // The code point must end exactly at the end of the text: a space followed by a stray 0x80
    // decodes with length 1 and stops the loop.
    if (length == 0 || start + length != text.size() || !isUnicodeSpace(c)) break;
    text.remove_suffix(length);
  }
  return text;
}

std::optional<Rgba> parseColor(std::string_view text) {
  text = trimUnicodeSpace(text);
  // The exact length also keeps the indexes below in range, the last being 6.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint8_t channel[3];
  for (int i = 0; i < 3; ++i) {
    int high = hexDigit(text[1 + 2 * i]), low = hexDigit(text[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    // "#A8D070" gives 168, 208 and 112: A8 is 10 * 16 + 8.
    channel[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Rgba{channel[0], channel[1], channel[2], 255};
}

}  // namespace nook::shell
