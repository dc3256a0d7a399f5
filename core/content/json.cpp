#include "content/json.hpp"

#include "base/error.hpp"

namespace nook {
namespace {

template <class Input>
Json parseWithDepthLimit(Input&& input) {
  auto limitDepth = [](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth) {
      throw Error("json nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    return true;
  };
  try {
    return Json::parse(std::forward<Input>(input), limitDepth);
  } catch (const Json::exception& e) {
    throw Error(e.what());
  }
}

}  // namespace

Json parseJson(std::string_view text) { return parseWithDepthLimit(text); }

Json parseJson(std::span<const std::uint8_t> bytes) {
  return parseWithDepthLimit(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string prettyJson(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace nook
