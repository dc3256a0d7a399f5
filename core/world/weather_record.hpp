#pragma once
// The weather record: what the window shows of the weather at one moment. Presets have the same
// fields (with an optional label and without a temperature); a custom weather kept in the
// settings is checked against this record.
#include <optional>
#include <string>

#include "content/schema.hpp"
#include "content/value_types.hpp"

namespace nook {

enum class CloudKind { cumulus, stratus, cirrus, storm };
enum class Precip { none, rain, snow };

struct Wind {
  double speed = 3;   // m/s
  double from = 250;  // compass bearing the wind comes from
  bool operator==(const Wind&) const = default;
};

struct WeatherRecord {
  double cover = 0;
  CloudKind clouds = CloudKind::cumulus;
  Precip precip = Precip::none;
  double intensity = 0;
  double fog = 0;
  double snowCover = 0;
  Wind wind;
  // Live weather always has one; a preset has none and leaves the live temperature in place.
  std::optional<double> temperature;
  bool operator==(const WeatherRecord&) const = default;
};

schema::Schema<CloudKind> cloudKindSchema();
schema::Schema<Precip> precipSchema();
schema::Schema<Wind> windSchema();
const schema::Schema<WeatherRecord>& weatherRecordSchema();

}  // namespace nook
