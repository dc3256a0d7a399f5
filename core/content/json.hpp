#pragma once
// JSON access for content: ordered objects (key order carries meaning in lights, variants and
// presets) and a parser that refuses nesting deep enough to exhaust the stack later on.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nook {

using Json = nlohmann::ordered_json;

// Content never nests this deep; values that do are refused while parsing, before any
// recursive copy, comparison or validation could overflow the stack.
inline constexpr int kMaxJsonDepth = 128;

// Parses UTF-8 JSON text; throws nook::Error with the parser's message on malformed input.
Json parseJson(std::string_view text);
Json parseJson(std::span<const std::uint8_t> bytes);

// JSON text with two-space indentation, as the tools print records.
std::string prettyJson(const Json& value);

}  // namespace nook
