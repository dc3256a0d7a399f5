#pragma once
// The settings record: the user's choices that survive a restart. These are its rules: the
// defaults a loaded bundle gives, the check of each stored key, and the forcing of locked
// switches. Reading and writing the stored text is the page's.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/json.hpp"
#include "content/schema.hpp"
#include "world/weather_record.hpp"

namespace nook {

// What the rules need to know of one room: its lights and switches with their `on`, and which
// switches are locked.
struct RoomToggles {
  std::string room;
  schema::OrderedMap<bool> lights;
  schema::OrderedMap<bool> switches;
  std::vector<std::string> lockedSwitches;
};

struct SettingsWorld {
  std::vector<std::string> seasons;  // season names
  std::vector<std::string> presets;  // weather preset names, in key order
  std::string initialWeather;
};

struct SettingsContext {
  std::vector<RoomToggles> rooms;
  std::optional<SettingsWorld> world;
};

using RoomFlags = schema::OrderedMap<schema::OrderedMap<bool>>;  // room id -> id -> on

// The values before content has loaded.
struct Settings {
  RoomFlags lights;
  RoomFlags switches;
  std::string time = "now";
  std::string season = "now";
  std::string weather;
  std::optional<WeatherRecord> custom;
  double music = 0.5;
  std::optional<double> fov;
  double turn = 1;
  double smooth = 0.1;
  bool centred = false;
};

inline constexpr const char* kSettingsKey = "nook.settings";

Settings defaultSettings(const SettingsContext& context);
// The stored text (none when absent or unreadable) checked key by key against the bundle.
Settings readSettings(std::optional<std::string_view> stored, const SettingsContext& context);
// What a window writes when its record went from `before` to `after` while another window may
// have stored since: the stored record as read, with each key this window changed (each lamp
// and switch on its own) over it, so another window's changes survive. With no stored record, or
// one that is not a JSON object, `after` is written as it is.
Settings mergeSettings(const Settings& before, const Settings& after, std::optional<std::string_view> stored,
                       const SettingsContext& context);
// Every locked switch takes its room file's value.
Settings forceLockedSwitches(Settings settings, const SettingsContext& context);
// The record as stored: every key, in the order lights, switches, time, season, weather, custom,
// music, fov, turn, smooth, centred.
Json settingsToJson(const Settings& settings);

}  // namespace nook
