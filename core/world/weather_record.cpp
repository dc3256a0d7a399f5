/*
 * Pairs each part of the weather record with the schema that reads it from JSON, checks it and
 * writes it back. The two word lists and the wind's object are built first, and the record's
 * schema puts them together with its plain numbers. World presets, live records and custom
 * weathers all go through the same ranges.
 */
#include "world/weather_record.hpp"

namespace nook {
using namespace schema;

Schema<CloudKind> cloudKindSchema() {
  return oneOfWords<CloudKind>({{"cumulus", CloudKind::cumulus},
                                {"stratus", CloudKind::stratus},
                                {"cirrus", CloudKind::cirrus},
                                {"storm", CloudKind::storm}});
}

Schema<Precip> precipSchema() {
  return oneOfWords<Precip>({{"none", Precip::none}, {"rain", Precip::rain}, {"snow", Precip::snow}});
}

Schema<Wind> windSchema() {
  return object<Wind>()
      .field("speed", &Wind::speed, nonNegativeNumber())
      .field("from", &Wind::from, numberInRange(0, 360))
      .build();
}

const Schema<WeatherRecord>& weatherRecordSchema() {
  // Built at the first call and then shared, so callers may keep the reference. The temperature is
  // the one optional field, since a preset is read through this schema without one and must still
  // pass.
  static const Schema<WeatherRecord> schema = object<WeatherRecord>()
                                                  .field("cover", &WeatherRecord::cover, fraction())
                                                  .field("clouds", &WeatherRecord::clouds, cloudKindSchema())
                                                  .field("precip", &WeatherRecord::precip, precipSchema())
                                                  .field("intensity", &WeatherRecord::intensity, fraction())
                                                  .field("fog", &WeatherRecord::fog, fraction())
                                                  .field("snowCover", &WeatherRecord::snowCover, fraction())
                                                  .field("wind", &WeatherRecord::wind, windSchema())
                                                  .optional("temperature", &WeatherRecord::temperature, number())
                                                  .build();
  return schema;
}

}  // namespace nook
