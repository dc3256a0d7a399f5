#pragma once
// The loaded bundle as the page holds it: shared by the room views made from it.
#include <emscripten/val.h>

#include <memory>
#include <string>

#include "content/loaded_bundle.hpp"
#include "game/settings.hpp"

namespace nook::web {

class PageBundle {
 public:
  explicit PageBundle(LoadedBundle bundle);

  std::string summary() const;
  // A bundle that was only validated gives its decoded images back at once.
  void releaseTextures();

  std::string defaultSettings() const;
  std::string readSettings(const emscripten::val& stored) const;
  std::string forceLockedSwitches(const std::string& settings) const;
  // A window's change (settings JSON texts before and after) over what is stored now.
  std::string mergeSettings(const std::string& before, const std::string& after, const emscripten::val& stored) const;
  std::string newSavedGame() const;
  std::string readSavedGame(const emscripten::val& stored) const;
  // A window's change (saved-game JSON texts before and after) over what is stored now.
  std::string mergeSavedGame(const std::string& before, const std::string& after, const emscripten::val& stored) const;
  std::string runScripts(const std::string& room, const std::string& trigger, const std::string& saved) const;

  // What the game view asks of the bundle besides its rules, each as JSON text.
  // { lights: [id...], fov } for a room, or "null" when the bundle has no such room.
  std::string roomFacts(const std::string& room) const;
  // { seasons: [name...], seasonLabels: { name: text }, presets: { name: weather record } }
  std::string worldFacts() const;
  // The cat's routine names when `room` is the cat's room, else an empty list.
  std::string routines(const std::string& room) const;
  // { light: id | null, switch: id | null }: what clicking the object operates.
  std::string clickTargets(const std::string& room, const std::string& object) const;
  // The instant (ms) the clock shows for a time preset today, or null for the real time.
  emscripten::val presetClock(const std::string& preset, double nowMs) const;

  const std::shared_ptr<const LoadedBundle>& bundle() const { return bundle_; }

 private:
  std::shared_ptr<LoadedBundle> mutableBundle_;
  std::shared_ptr<const LoadedBundle> bundle_;
  std::shared_ptr<const SettingsContext> settingsContext_;
};

}  // namespace nook::web
