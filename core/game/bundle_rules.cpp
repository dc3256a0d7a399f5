#include "game/bundle_rules.hpp"

#include "world/world_description.hpp"

namespace nook {

std::vector<std::string> roomIdsOf(const LoadedBundle& bundle) {
  std::vector<std::string> ids;
  for (const auto& [id, _] : bundle.game.rooms) ids.push_back(id);
  return ids;
}

SettingsContext settingsContextOf(const LoadedBundle& bundle) {
  SettingsContext context;
  for (const auto& [id, room] : bundle.rooms) {
    RoomToggles toggles{id, {}, {}, {}};
    for (const auto& [light, description] : room.lights) toggles.lights.push(light, description.on);
    for (const auto& [name, description] : room.switches) {
      toggles.switches.push(name, description.on);
      if (description.locked) toggles.lockedSwitches.push_back(name);
    }
    context.rooms.push_back(std::move(toggles));
  }
  if (bundle.world) {
    auto summary = worldSummaryOf(*bundle.world);
    context.world = SettingsWorld{std::move(summary.seasons), std::move(summary.presets), std::move(summary.initialWeather)};
  }
  return context;
}

}  // namespace nook
