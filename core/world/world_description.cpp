/*
 * Turns the world file into a WorldDescription and back through nested schemas: small ones for a
 * day, the location, a season, the climate and the weather block are joined into one for the whole
 * world. Most are lists of fields; the first day of a season and the weather preset have their own
 * reader and writer, because their JSON is shaped differently from their structs. A summary of
 * names can then be drawn from a world that has been read.
 */
#include "world/world_description.hpp"

#include <cstdio>

namespace nook {
using namespace schema;

namespace {

// A first day as written, "MM-DD"; it must be a day of the year, or the season could never be
// ordered among the others.
Schema<MonthDay> monthDaySchema() {
  return Schema<MonthDay>(
      [](const Json& v, Context& c) -> std::optional<MonthDay> {
        // A value that is no string and a string that is no day both fall through to the one
        // report below. The type is tested first because get_ref needs a string.
        if (v.is_string())
          if (auto d = parseMonthDay(v.get_ref<const std::string&>())) return *d;
        c.report("invalid_string", "expected a month and day as MM-DD, such as 03-20");
        return std::nullopt;
      },
      [](const MonthDay& d) {
        // The remainders keep each number within two digits, so the text fits the eight bytes
        // whatever the struct holds; month 3 and day 20 give 03-20.
        char text[8];
        std::snprintf(text, sizeof text, "%02d-%02d", d.month % 100, d.day % 100);
        return Json(text);
      });
}

Schema<Location> locationSchema() {
  return object<Location>()
      .field("name", &Location::name, nonEmptyText())
      .field("latitude", &Location::latitude, numberInRange(-90, 90))
      .field("longitude", &Location::longitude, numberInRange(-180, 180))
      .build();
}

Schema<Season> seasonSchema() {
  return object<Season>()
      .field("from", &Season::from, monthDaySchema())
      .field("name", &Season::name, types::identifier())
      .optional("label", &Season::label, types::text())
      .field("density", &Season::density, fraction())
      .field("falling", &Season::falling, fraction())
      .field("colors", &Season::colors, mapOf(anyKey(), types::hexColour()))
      .build();
}

Schema<Climate> climateSchema() {
  // A negative mean wind has no meaning, and would turn the live wind's speed negative.
  return object<Climate>()
      .field("temperature", &Climate::temperature, tupleOf<double, 12>(number()))
      .field("wet", &Climate::wet, tupleOf<double, 12>(fraction()))
      .field("wind", &Climate::wind, tupleOf<double, 12>(nonNegativeNumber()))
      .build();
}

Schema<WeatherBlock> weatherBlockSchema() {
  return object<WeatherBlock>()
      .field("initial", &WeatherBlock::initial, types::identifier())
      .field("presets", &WeatherBlock::presets, mapOf(identifierKey(), weatherPresetSchema()))
      .rule([](const WeatherBlock& b, Context& c) {
        // An empty set of presets fails here as well, since it cannot contain the initial one;
        // live weather needs at least one to draw from.
        if (!b.presets.contains(b.initial))
          c.reportAt({"initial"}, "custom", "the initial weather must be one of the presets");
      })
      .build();
}

}  // namespace

Schema<WeatherPreset> weatherPresetSchema() {
  // Handles the label alone. Both functions below hold a copy, as this local is gone when they
  // run.
  const Schema<WeatherPreset> label = object<WeatherPreset>().optional("label", &WeatherPreset::label, types::text());
  return Schema<WeatherPreset>(
      [label](const Json& v, Context& c) -> std::optional<WeatherPreset> {
        auto preset = label.read(v, c);
        // Leaves before the erase, which throws on JSON that is not an object. A bad label does
        // not stop the reading here, so faults in the weather fields are reported along with it.
        if (!v.is_object()) return std::nullopt;
        // A preset never carries a temperature, so the live one shows through it.
        Json fields = v;
        // Taken out before the check, so even a malformed temperature is ignored and not reported.
        fields.erase("temperature");
        auto weather = weatherRecordSchema().read(fields, c);
        if (!preset || !weather) return std::nullopt;
        preset->weather = std::move(*weather);
        return preset;
      },
      [label](const WeatherPreset& p) {
        Json out = label.write(p);
        // Kept in a variable because items() only refers to the JSON, and a temporary would be
        // gone before the loop ran. The fields are then laid beside the label, flat as the reader
        // expects them.
        const Json fields = weatherRecordSchema().write(p.weather);
        for (const auto& [k, x] : fields.items()) out[k] = x;
        return out;
      });
}

const Schema<WorldDescription>& worldDescriptionSchema() {
  static const Schema<WorldDescription> schema =
      object<WorldDescription>()
          .field("location", &WorldDescription::location, locationSchema())
          .field("seasons", &WorldDescription::seasons, arrayOf(seasonSchema(), 1))
          .field("climate", &WorldDescription::climate, climateSchema())
          .field("weather", &WorldDescription::weather, weatherBlockSchema())
          .field("objects", &WorldDescription::objects, arrayOf(roomObjectSchema()), {})
          .build();
  return schema;
}

// Copies the names, so the summary does not depend on the world staying alive; both lists keep the
// order of the world.
WorldSummary worldSummaryOf(const WorldDescription& world) {
  WorldSummary s;
  for (const auto& season : world.seasons) s.seasons.push_back(season.name);
  for (const auto& [name, _] : world.weather.presets) s.presets.push_back(name);
  s.initialWeather = world.weather.initial;
  return s;
}

}  // namespace nook
