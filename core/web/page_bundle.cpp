/*
 * Answers the page's questions about one loaded bundle by passing page values to the core
 * functions and handing the results back, mostly as JSON text. The constructor puts the bundle on
 * the heap and derives one settings context from it, which the settings methods reuse. Settings
 * and saved games are not kept here: the page passes in its texts, and each call parses them,
 * applies the bundle's rules and returns new text. Only releasing the textures changes the held
 * bundle; the remaining methods are const lookups.
 */
#include "web/page_bundle.hpp"

#include "cat/cat_routines.hpp"
#include "game/bundle_rules.hpp"
#include "game/room_scripts.hpp"
#include "game/saved_game.hpp"
#include "web/page_errors.hpp"
#include "world/clock.hpp"
#include "world/world_description.hpp"

namespace nook::web {

namespace {
// The result points into the caller's string, so that string must outlive it. The calls below pass
// a temporary from storedText, which lives until the end of the full expression; keeping the view
// in a variable beyond that would leave it dangling.
std::optional<std::string_view> view(const std::optional<std::string>& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}
}  // namespace

// Members initialise in the order the class declares them: the bundle is moved to the heap first,
// then the const pointer shares that same object, and only then can the settings context be read
// through it. Reordering the declarations would break this.
PageBundle::PageBundle(LoadedBundle bundle)
    : mutableBundle_(std::make_shared<LoadedBundle>(std::move(bundle))),
      bundle_(mutableBundle_),
      settingsContext_(std::make_shared<SettingsContext>(settingsContextOf(*bundle_))) {}

std::string PageBundle::summary() const {
  const auto& b = *bundle_;
  Json rooms = Json::array(), locales = Json::array();
  for (const auto& [id, _] : b.rooms) rooms.push_back(id);
  for (const auto& [tag, _] : b.messages) locales.push_back(tag);
  return jsonText(Json{{"version", b.manifest.version},
                       {"createdAt", b.manifest.createdAt},
                       {"files", b.manifest.files.size()},
                       {"textures", b.textures.size()},
                       {"rooms", rooms},
                       {"locales", locales}});
}

// Both pointers refer to one object, so the textures also vanish for whoever holds bundle(), and
// summary() counts 0 textures afterwards.
void PageBundle::releaseTextures() { mutableBundle_->textures.clear(); }

std::string PageBundle::defaultSettings() const {
  return jsonText(settingsToJson(nook::defaultSettings(*settingsContext_)));
}

std::string PageBundle::readSettings(const emscripten::val& stored) const {
  return jsonText(settingsToJson(nook::readSettings(view(storedText(stored)), *settingsContext_)));
}

// The text goes through readSettings first, so the locking step works on parsed settings rather
// than raw JSON.
std::string PageBundle::forceLockedSwitches(const std::string& settings) const {
  return jsonText(
      settingsToJson(nook::forceLockedSwitches(nook::readSettings(settings, *settingsContext_), *settingsContext_)));
}

std::string PageBundle::mergeSettings(const std::string& before, const std::string& after,
                                      const emscripten::val& stored) const {
  const SettingsContext& context = *settingsContext_;
  return jsonText(settingsToJson(nook::mergeSettings(nook::readSettings(before, context),
                                                     nook::readSettings(after, context), view(storedText(stored)),
                                                     context)));
}

std::string PageBundle::newSavedGame() const { return jsonText(nook::newSavedGame(bundle_->game.startRoom)); }

std::string PageBundle::readSavedGame(const emscripten::val& stored) const {
  return jsonText(nook::readSavedGame(view(storedText(stored)), bundle_->game.startRoom, roomIdsOf(*bundle_)));
}

std::string PageBundle::mergeSavedGame(const std::string& before, const std::string& after,
                                       const emscripten::val& stored) const {
  // An exception from parsing or merging that derives from std::exception leaves here as a
  // JavaScript Error with the same message.
  return guarded([&] {
    return jsonText(nook::mergeSavedGame(parseStoredJson(before), parseStoredJson(after), view(storedText(stored)),
                                         roomIdsOf(*bundle_)));
  });
}

std::string PageBundle::runScripts(const std::string& room, const std::string& trigger,
                                   const std::string& saved) const {
  return guarded([&] {
    const RoomDescription* description = bundle_->rooms.find(room);
    // Unlike roomFacts, which answers "null", an unknown room is an error here; guarded turns it
    // into a page error.
    if (!description) throw Error("room " + room + " is missing");
    // The trigger must pass its schema before any script is evaluated.
    const auto t = schema::validate(scriptTriggerSchema(), parseJson(trigger));
    return jsonText(scriptOutcomeToJson(evaluateScripts(description->scripts, t, parseStoredJson(saved))));
  });
}

std::string PageBundle::roomFacts(const std::string& room) const {
  const RoomDescription* description = bundle_->rooms.find(room);
  if (!description) return "null";
  Json lights = Json::array(), labels = Json::object();
  for (const auto& [id, light] : description->lights) {
    lights.push_back(id);
    // Lights without a label get no entry, so an id in "lights" may be absent from "labels".
    if (light.label) labels[id] = types::text().write(*light.label);
  }
  return jsonText(Json{{"lights", std::move(lights)},
                       {"labels", std::move(labels)},
                       {"fov", schema::numberToJson(description->camera.fov)}});
}

std::string PageBundle::worldFacts() const {
  Json seasons = Json::array(), labels = Json::object(), presets = Json::object(),
       presetLabels = Json::object();
  // Without a world the four keys are still written, each with an empty value, so the shape stays
  // the same.
  if (bundle_->world) {
    for (const auto& season : bundle_->world->seasons) {
      seasons.push_back(season.name);
      if (season.label) labels[season.name] = types::text().write(*season.label);
    }
    for (const auto& [name, preset] : bundle_->world->weather.presets) {
      presets[name] = weatherRecordSchema().write(preset.weather);
      if (preset.label) presetLabels[name] = types::text().write(*preset.label);
    }
  }
  return jsonText(Json{{"seasons", std::move(seasons)},
                       {"seasonLabels", std::move(labels)},
                       {"presets", std::move(presets)},
                       {"presetLabels", std::move(presetLabels)}});
}

std::string PageBundle::routines(const std::string& room) const {
  Json out = Json::array();
  if (bundle_->cat && room == bundle_->game.catRoomId()) {
    for (const char* id : kRoutineIds) out.push_back(id);
  }
  return jsonText(out);
}

std::string PageBundle::clickTargets(const std::string& room, const std::string& object) const {
  // Both keys start as null, so an unknown room or an object that operates nothing still yields
  // both. The two lookups are independent.
  Json out{{"light", nullptr}, {"switch", nullptr}};
  if (const RoomDescription* description = bundle_->rooms.find(room)) {
    if (const auto* light = lightToggledBy(*description, object)) out["light"] = light->first;
    if (const auto* toggled = switchToggledBy(*description, object)) out["switch"] = toggled->first;
  }
  return jsonText(out);
}

// Null comes back both for an unknown preset id and for a preset without an instant, such as
// "now". The cast drops fractions of a millisecond (1000.9 becomes 1000), and the result returns
// as a double, the page's ordinary number type.
emscripten::val PageBundle::presetClock(const std::string& preset, double nowMs) const {
  const TimePreset* p = findTimePreset(preset);
  if (!p) return emscripten::val::null();
  const Location where = bundle_->world ? bundle_->world->location : fallbackLocation();
  const auto instant = presetInstant(static_cast<Millis>(nowMs), *p, where);
  return instant ? emscripten::val(static_cast<double>(*instant)) : emscripten::val::null();
}

}  // namespace nook::web
