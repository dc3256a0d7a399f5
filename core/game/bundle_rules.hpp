#pragma once
// What the settings and saved-game rules read from a loaded bundle.
#include <string>
#include <vector>

#include "content/loaded_bundle.hpp"
#include "game/settings.hpp"

namespace nook {

std::vector<std::string> roomIdsOf(const LoadedBundle& bundle);
// The rooms' lights and switches and the world's seasons and presets. Room and world files are
// not read into records yet, so rooms contribute their ids only and there is no world.
SettingsContext settingsContextOf(const LoadedBundle& bundle);

}  // namespace nook
