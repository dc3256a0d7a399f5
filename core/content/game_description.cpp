#include "content/game_description.hpp"

#include "content/value_types.hpp"

namespace nook {
using namespace schema;

const Schema<GameDescription>& gameDescriptionSchema() {
  static const Schema<GameDescription> schema = [] {
    Schema<Resolution> resolution = object<Resolution>()
                                        .field("width", &Resolution::width, integer(64, 640))
                                        .field("height", &Resolution::height, integer(64, 640))
                                        .build();
    Schema<OrderedMap<std::string>> locales =
        refine<OrderedMap<std::string>>(mapOf(localeTagKey(), types::bundlePath()), [](const auto& m, Context& c) {
          if (!m.contains("en-US")) c.report("custom", "the locales need en-US");
        });
    return object<GameDescription>()
        .field("format", &GameDescription::format, literal(1))
        .field("title", &GameDescription::title, nonEmptyText())
        .field("resolution", &GameDescription::resolution, resolution)
        .field("palette", &GameDescription::palette, types::bundlePath())
        .optional("cat", &GameDescription::cat, types::bundlePath())
        .optional("catRoom", &GameDescription::catRoom, types::identifier())
        .optional("locales", &GameDescription::locales, locales)
        .optional("world", &GameDescription::world, types::bundlePath())
        .field("startRoom", &GameDescription::startRoom, types::identifier())
        .field("rooms", &GameDescription::rooms, mapOf(identifierKey(), types::bundlePath()))
        .build();
  }();
  return schema;
}

}  // namespace nook
