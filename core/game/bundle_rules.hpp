#pragma once
// What the settings and saved-game rules read from a loaded bundle.
#include <string>
#include <vector>

#include "content/loaded_bundle.hpp"
#include "game/settings.hpp"

namespace nook {

std::vector<std::string> roomIdsOf(const LoadedBundle& bundle);
// The rooms' lights and switches with their `on` and the locked switches; the world's seasons and
// presets join when the world file is read into a record.
SettingsContext settingsContextOf(const LoadedBundle& bundle);

}  // namespace nook
