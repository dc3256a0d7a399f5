// The smallest module that shows the engine's fault: the core's JSON reader alone, and one export
// that reads a text and gives back a digest of the value it read (0 when the reader refused it).
// Built by tools/bench/engine_reader.sh; no other part of the core is in it.
#include <cstdint>
#include <string>
#include <string_view>

#include "content/json.hpp"

namespace {

std::uint32_t digest(const nook::Json& v, std::uint32_t h) {
  const auto mix = [&](std::uint32_t x) { h = (h ^ x) * 16777619u; };
  const auto text = [&](const std::string& s) {
    for (char c : s) mix(static_cast<unsigned char>(c));
  };
  switch (v.type()) {
    case nlohmann::json::value_t::object:
      mix(1);
      for (auto it = v.begin(); it != v.end(); ++it) {
        text(it.key());
        h = digest(*it, h);
      }
      break;
    case nlohmann::json::value_t::array:
      mix(2);
      for (const auto& e : v) h = digest(e, h);
      break;
    case nlohmann::json::value_t::string: mix(3), text(v.get_ref<const std::string&>()); break;
    case nlohmann::json::value_t::number_float: mix(4), mix(static_cast<std::uint32_t>(v.get<double>() * 1000)); break;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: mix(5), mix(static_cast<std::uint32_t>(v.get<std::int64_t>())); break;
    case nlohmann::json::value_t::boolean: mix(v.get<bool>() ? 6 : 7); break;
    default: mix(8);
  }
  return h;
}

}  // namespace

extern "C" std::uint32_t reader_digest(const char* text, std::size_t size) {
  try {
    return digest(nook::parseJson(std::string_view(text, size)), 2166136261u);
  } catch (...) {
    return 0;
  }
}
