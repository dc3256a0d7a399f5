#include "game/settings.hpp"

#include <algorithm>
#include <array>

#include "base/error.hpp"

namespace nook {
namespace {

constexpr std::array<const char*, 6> kTimePresets = {"now", "dawn", "morning", "day", "sunset", "night"};
constexpr std::array<double, 3> kFovChoices = {60, 70, 90};  // and null
constexpr std::array<double, 5> kTurnChoices = {0.5, 0.67, 1, 1.5, 2};
constexpr std::array<double, 3> kSmoothChoices = {0, 0.1, 0.25};

template <class List, class T>
bool among(const List& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::string defaultSeason(const SettingsContext& c) {
  return c.world && among(c.world->seasons, std::string("summer")) ? "summer" : "now";
}

std::string defaultWeather(const SettingsContext& c) { return c.world ? c.world->initialWeather : std::string(); }

const Json* member(const Json& record, const char* key) {
  if (!record.is_object()) return nullptr;
  const auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

std::optional<std::string> textOf(const Json* v) {
  if (v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

std::optional<double> choiceOf(const Json* v, const auto& choices) {
  if (v && v->is_number() && among(choices, v->get<double>())) return v->get<double>();
  return std::nullopt;
}

// The bundle's rooms and ids with their defaults, each replaced by a stored boolean when there is one.
RoomFlags merge(const std::vector<RoomToggles>& rooms, schema::OrderedMap<bool> RoomToggles::*field, const Json* stored) {
  RoomFlags out;
  for (const auto& room : rooms) {
    const Json* storedRoom = stored ? member(*stored, room.room.c_str()) : nullptr;
    schema::OrderedMap<bool> values;
    for (const auto& [id, on] : room.*field) {
      const Json* v = storedRoom ? member(*storedRoom, id.c_str()) : nullptr;
      values.push(id, v && v->is_boolean() ? v->get<bool>() : on);
    }
    out.push(room.room, std::move(values));
  }
  return out;
}

Json flagsToJson(const RoomFlags& flags) {
  Json out = Json::object();
  for (const auto& [room, values] : flags) {
    Json r = Json::object();
    for (const auto& [id, on] : values) r[id] = on;
    out[room] = std::move(r);
  }
  return out;
}

}  // namespace

Settings defaultSettings(const SettingsContext& context) {
  Settings s;
  s.lights = merge(context.rooms, &RoomToggles::lights, nullptr);
  s.switches = merge(context.rooms, &RoomToggles::switches, nullptr);
  s.time = "sunset";
  s.season = defaultSeason(context);
  s.weather = defaultWeather(context);
  return s;
}

namespace {

// The stored text as a record; none when absent, unparsable or not an object (arrays count).
std::optional<Json> storedRecord(std::optional<std::string_view> stored) {
  if (!stored) return std::nullopt;
  try {
    Json record = parseStoredJson(*stored);
    if (record.is_object() || record.is_array()) return record;
  } catch (const Error&) {
  }
  return std::nullopt;
}

// Each lamp or switch `after` changed from `before`, put into `target`.
void mergeFlags(RoomFlags& target, const RoomFlags& before, const RoomFlags& after) {
  for (const auto& [room, values] : after) {
    const auto* was = before.find(room);
    auto* into = target.find(room);
    if (!into) continue;
    for (const auto& [id, on] : values) {
      const bool* old = was ? was->find(id) : nullptr;
      bool* slot = into->find(id);
      if (slot && (!old || *old != on)) *slot = on;
    }
  }
}

}  // namespace

Settings readSettings(std::optional<std::string_view> stored, const SettingsContext& context) {
  Json record = storedRecord(stored).value_or(Json::object());
  Settings s = defaultSettings(context);
  s.lights = merge(context.rooms, &RoomToggles::lights, member(record, "lights"));
  s.switches = merge(context.rooms, &RoomToggles::switches, member(record, "switches"));

  if (auto t = textOf(member(record, "time")); t && among(kTimePresets, *t)) s.time = *t;
  if (auto t = textOf(member(record, "season"));
      t && (*t == "now" || (context.world && among(context.world->seasons, *t))))
    s.season = *t;
  if (auto t = textOf(member(record, "weather"));
      t && (*t == "custom" || *t == "live" || (context.world && among(context.world->presets, *t))))
    s.weather = *t;
  if (const Json* custom = member(record, "custom"); custom && !custom->is_null()) {
    if (auto checked = schema::check(weatherRecordSchema(), *custom); checked.ok()) s.custom = *checked.value;
  }
  if (const Json* music = member(record, "music"); music && music->is_number()) {
    const double m = music->get<double>();
    if (m >= 0 && m <= 1) s.music = m;
  }
  if (const Json* fov = member(record, "fov"); fov && fov->is_null()) s.fov = std::nullopt;
  else if (auto f = choiceOf(fov, kFovChoices)) s.fov = f;
  if (auto t = choiceOf(member(record, "turn"), kTurnChoices)) s.turn = *t;
  if (auto t = choiceOf(member(record, "smooth"), kSmoothChoices)) s.smooth = *t;
  if (const Json* c = member(record, "centred"); c && c->is_boolean()) s.centred = c->get<bool>();

  // A custom choice without its record falls back to the world's own weather.
  if (s.weather == "custom" && !s.custom) s.weather = defaultWeather(context);
  return s;
}

Settings mergeSettings(const Settings& before, const Settings& after, std::optional<std::string_view> stored,
                       const SettingsContext& context) {
  if (!storedRecord(stored)) return after;
  Settings out = readSettings(stored, context);
  mergeFlags(out.lights, before.lights, after.lights);
  mergeFlags(out.switches, before.switches, after.switches);
  auto take = [&](auto Settings::*key) {
    if (!(after.*key == before.*key)) out.*key = after.*key;
  };
  take(&Settings::time);
  take(&Settings::season);
  take(&Settings::weather);
  take(&Settings::custom);
  take(&Settings::music);
  take(&Settings::fov);
  take(&Settings::turn);
  take(&Settings::smooth);
  take(&Settings::centred);
  // The weather and its custom record go together: a custom choice needs its record.
  if (out.weather == "custom" && !out.custom) out.weather = defaultWeather(context);
  return out;
}

Settings forceLockedSwitches(Settings settings, const SettingsContext& context) {
  for (const auto& room : context.rooms) {
    auto* values = settings.switches.find(room.room);
    if (!values) continue;
    for (const auto& id : room.lockedSwitches) {
      const bool* fileValue = room.switches.find(id);
      bool* current = values->find(id);
      if (fileValue && current) *current = *fileValue;
    }
  }
  return settings;
}

Json settingsToJson(const Settings& s) {
  Json out = Json::object();
  out["lights"] = flagsToJson(s.lights);
  out["switches"] = flagsToJson(s.switches);
  out["time"] = s.time;
  out["season"] = s.season;
  out["weather"] = s.weather;
  out["custom"] = s.custom ? weatherRecordSchema().write(*s.custom) : Json(nullptr);
  out["music"] = schema::numberToJson(s.music);
  out["fov"] = s.fov ? schema::numberToJson(*s.fov) : Json(nullptr);
  out["turn"] = schema::numberToJson(s.turn);
  out["smooth"] = schema::numberToJson(s.smooth);
  out["centred"] = s.centred;
  return out;
}

}  // namespace nook
