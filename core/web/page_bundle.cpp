#include "web/page_bundle.hpp"

#include "game/bundle_rules.hpp"
#include "game/room_scripts.hpp"
#include "game/saved_game.hpp"
#include "web/page_errors.hpp"

namespace nook::web {

namespace {
std::optional<std::string_view> view(const std::optional<std::string>& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}
}  // namespace

PageBundle::PageBundle(LoadedBundle bundle)
    : mutableBundle_(std::make_shared<LoadedBundle>(std::move(bundle))),
      bundle_(mutableBundle_),
      settingsContext_(std::make_shared<SettingsContext>(settingsContextOf(*bundle_))) {}

std::string PageBundle::summary() const {
  const auto& b = *bundle_;
  Json rooms = Json::array(), locales = Json::array();
  for (const auto& [id, _] : b.rooms) rooms.push_back(id);
  for (const auto& [tag, _] : b.messages) locales.push_back(tag);
  return Json{{"version", b.manifest.version},
              {"createdAt", b.manifest.createdAt},
              {"files", b.manifest.files.size()},
              {"textures", b.textures.size()},
              {"rooms", rooms},
              {"locales", locales}}
      .dump();
}

void PageBundle::releaseTextures() { mutableBundle_->textures.clear(); }

std::string PageBundle::defaultSettings() const {
  return settingsToJson(nook::defaultSettings(*settingsContext_)).dump();
}

std::string PageBundle::readSettings(const emscripten::val& stored) const {
  return settingsToJson(nook::readSettings(view(storedText(stored)), *settingsContext_)).dump();
}

std::string PageBundle::forceLockedSwitches(const std::string& settings) const {
  return settingsToJson(nook::forceLockedSwitches(nook::readSettings(settings, *settingsContext_), *settingsContext_))
      .dump();
}

std::string PageBundle::newSavedGame() const { return nook::newSavedGame(bundle_->game.startRoom).dump(); }

std::string PageBundle::readSavedGame(const emscripten::val& stored) const {
  return nook::readSavedGame(view(storedText(stored)), bundle_->game.startRoom, roomIdsOf(*bundle_)).dump();
}

std::string PageBundle::runScripts(const std::string& room, const std::string& trigger,
                                   const std::string& saved) const {
  return guarded([&] {
    const RoomDescription* description = bundle_->rooms.find(room);
    if (!description) throw Error("room " + room + " is missing");
    const auto t = schema::validate(scriptTriggerSchema(), parseJson(trigger));
    return scriptOutcomeToJson(evaluateScripts(description->scripts, t, parseJson(saved))).dump();
  });
}

}  // namespace nook::web
