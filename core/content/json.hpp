#pragma once
// JSON access for content and stored records: ordered objects (key order carries meaning in
// lights, variants and presets), a parser that reads what the page's own JSON parser reads and
// refuses nesting deep enough to exhaust the stack later on, and a writer that gives it back.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "content/json_object.hpp"

namespace nook {

using Json = nlohmann::basic_json<IndexedOrderedMap>;

// Content never nests this deep; values that do are refused while parsing, before any
// recursive copy, comparison or validation could overflow the stack.
inline constexpr int kMaxJsonDepth = 128;

// Parses UTF-8 JSON text in linear time; throws nook::Error with the position and the fault on
// malformed input. Reads as a browser's JSON.parse does where a stricter parser would refuse:
// a number beyond a double is ±infinity (or ±0 when too small), and a \u escape of a lone
// surrogate is kept, as the three-byte form of that code unit (generalised UTF-8), so that
// jsonText writes it back as the same escape. A duplicate key keeps its first place and its
// last value. A UTF-8 byte order mark before the value is skipped.
Json parseJson(std::string_view text);
Json parseJson(std::span<const std::uint8_t> bytes);

// The same for a stored record (the saved game, the settings), which is the player's and must
// not be lost for one odd field: a value nested kMaxJsonDepth deep or more is checked without
// recursion and kept as its compact JSON text, in a binary value that jsonText writes back as
// that text. To the record's rules it is a value of no known type, so a known field holding it
// fails its check alone, and nothing that walks the record recurses past the limit.
Json parseStoredJson(std::string_view text);

// Compact JSON text, as the page's JSON.stringify writes it for the same value (a deep value
// kept by parseStoredJson as its text is written as that text): a lone
// surrogate is written as its \u escape, infinity as null (as JSON has no such number), and
// bytes that are not UTF-8 as U+FFFD.
std::string jsonText(const Json& value);

// The same with two-space indentation, as the tools print records and the shell stores them.
std::string prettyJson(const Json& value);

}  // namespace nook
