// libFuzzer target: any bytes through the JSON parser and the content schemas. Nothing may crash,
// hang or leak, and a record that passed must read back the same after being written.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "cat/cat_description.hpp"
#include "content/content_answer.hpp"
#include "content/game_description.hpp"
#include "content/json.hpp"
#include "content/locale.hpp"
#include "content/manifest.hpp"
#include "content/palette.hpp"
#include "content/value_types.hpp"
#include "world/weather_record.hpp"
#include "world/world_description.hpp"

namespace {

template <class T>
void roundTrip(const nook::schema::Schema<T>& schema, const nook::Json& value) {
  const auto first = nook::schema::check(schema, value);
  if (!first.ok()) return;
  const auto written = schema.write(*first.value);
  const auto second = nook::schema::check(schema, written);
  if (!second.ok() || schema.write(*second.value) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)nook::isBundlePath(text);
  (void)nook::parseTimestamp(text);
  if (nook::isVersion(text)) (void)nook::compareVersions(text, "1.0.2");
  nook::Json value;
  try {
    value = nook::parseJson(std::span(data, size));
  } catch (const nook::Error&) {
    return 0;
  }
  roundTrip(nook::manifestSchema(), value);
  roundTrip(nook::gameDescriptionSchema(), value);
  roundTrip(nook::paletteSchema(), value);
  roundTrip(nook::types::text(), value);
  roundTrip(nook::localeSchema(), value);
  roundTrip(nook::contentAnswerSchema(), value);
  roundTrip(nook::worldDescriptionSchema(), value);
  roundTrip(nook::weatherRecordSchema(), value);
  roundTrip(nook::catDescriptionSchema(), value);
  return 0;
}
