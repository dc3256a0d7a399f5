/*
 * Turns a Range header and a file size into inclusive first and last offsets, clamped to the file.
 */
#include "app/byte_range.hpp"

#include <charconv>

namespace nook::shell {
namespace {

bool parseNumber(std::string_view text, std::uint64_t& out) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be digits: "12x" stops early, and a number too large for 64 bits reports
  // an error.
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

ByteRange parseByteRange(std::string_view header, std::uint64_t size) {
  constexpr std::string_view kUnit = "bytes=";
  if (!header.starts_with(kUnit)) return {};
  std::string_view spec = header.substr(kUnit.size());
  std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return {};
  std::string_view from = spec.substr(0, dash), to = spec.substr(dash + 1);
  std::uint64_t first = 0, last = 0;
  if (from.empty()) {
    std::uint64_t suffix = 0;
    if (!parseNumber(to, suffix)) return {};
    if (suffix == 0 || size == 0) return {ByteRange::unsatisfiable};
    // For 2000 bytes, "bytes=-500" gives 1500 to 1999; "bytes=-3000" starts at 0 instead of
    // wrapping around.
    return {ByteRange::partial, suffix >= size ? 0 : size - suffix, size - 1};
  }
  if (!parseNumber(from, first)) return {};
  if (to.empty()) {
    last = size == 0 ? 0 : size - 1;
  } else if (!parseNumber(to, last) || last < first) {
    return {};
  }
  // An empty file ends here for any first, so size - 1 below cannot wrap.
  if (first >= size) return {ByteRange::unsatisfiable};
  return {ByteRange::partial, first, std::min(last, size - 1)};
}

}  // namespace nook::shell
