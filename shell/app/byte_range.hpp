#pragma once
// Single byte ranges of a Range request header, for media elements that seek in the music file.
#include <cstdint>
#include <string_view>

namespace nook::shell {

struct ByteRange {
  enum Kind { whole, partial, unsatisfiable } kind = whole;
  std::uint64_t first = 0, last = 0;  // inclusive, for partial
};

// "bytes=a-b", "bytes=a-" and "bytes=-n" give a partial answer; anything else (no header, other
// units, several ranges, malformed text) gives the whole file, as a server may ignore a Range.
ByteRange parseByteRange(std::string_view header, std::uint64_t size);

}  // namespace nook::shell
