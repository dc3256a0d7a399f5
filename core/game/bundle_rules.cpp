#include "game/bundle_rules.hpp"

namespace nook {

std::vector<std::string> roomIdsOf(const LoadedBundle& bundle) {
  std::vector<std::string> ids;
  for (const auto& [id, _] : bundle.game.rooms) ids.push_back(id);
  return ids;
}

SettingsContext settingsContextOf(const LoadedBundle& bundle) {
  SettingsContext context;
  for (const auto& id : roomIdsOf(bundle)) context.rooms.push_back(RoomToggles{id, {}, {}, {}});
  return context;
}

}  // namespace nook
