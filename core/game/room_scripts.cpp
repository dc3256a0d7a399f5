#include "game/room_scripts.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <tuple>
#include <variant>

namespace nook {
using namespace schema;

namespace {

Schema<ScriptOn> scriptOnSchema() { return oneOfWords<ScriptOn>({{"enter", ScriptOn::enter}, {"click", ScriptOn::click}}); }

// An object of one of several kinds, each named by its own field: the first of `names` that the
// object carries chooses the kind, and that field's rules alone then decide. So a bad value is an
// error rather than a reason to read the object as a later kind. Other fields are dropped.
template <class... Ts>
Schema<std::variant<Ts...>> kindByField(std::string what, std::array<const char*, sizeof...(Ts)> names,
                                        Schema<Ts>... values) {
  using V = std::variant<Ts...>;
  auto all = std::make_shared<const std::tuple<Schema<Ts>...>>(std::move(values)...);
  return Schema<V>(
      [all, names, what](const Json& v, Context& c) -> std::optional<V> {
        if (!v.is_object()) {
          c.report("invalid_type", "expected " + what + ", got " + describeType(v));
          return std::nullopt;
        }
        std::optional<V> found;
        bool chosen = false;
        auto attempt = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
          if (chosen) return;
          const auto it = v.find(names[I]);
          if (it == v.end()) return;
          chosen = true;
          auto scope = c.enter(std::string(names[I]));
          if (auto r = std::get<I>(*all).read(*it, c)) found.emplace(std::in_place_index<I>, std::move(*r));
        };
        [&]<std::size_t... I>(std::index_sequence<I...>) {
          (attempt(std::integral_constant<std::size_t, I>{}), ...);
        }(std::index_sequence_for<Ts...>{});
        if (!chosen) c.report("invalid_union", "expected " + what);
        return found;
      },
      [all, names](const V& value) {
        Json out = Json::object();
        [&]<std::size_t... I>(std::index_sequence<I...>) {
          ((value.index() == I ? (out[names[I]] = std::get<I>(*all).write(std::get<I>(value)), 0) : 0), ...);
        }(std::index_sequence_for<Ts...>{});
        return out;
      });
}

Schema<ScriptCondition> conditionSchema() {
  using V = std::variant<std::string, std::string, std::string>;
  const auto id = types::identifier();
  auto shapes = kindByField<std::string, std::string, std::string>("a condition: flag, notFlag or has",
                                                                  {"flag", "notFlag", "has"}, id, id, id);
  return transform<ScriptCondition, V>(
      shapes,
      [](V v) {
        const auto kind = static_cast<ScriptCondition::Kind>(v.index());
        return ScriptCondition{kind, std::visit([](const std::string& s) { return s; }, v)};
      },
      [](const ScriptCondition& c) {
        switch (c.kind) {
          case ScriptCondition::Kind::flag: return V(std::in_place_index<0>, c.id);
          case ScriptCondition::Kind::notFlag: return V(std::in_place_index<1>, c.id);
          case ScriptCondition::Kind::has: return V(std::in_place_index<2>, c.id);
        }
        return V(std::in_place_index<0>, c.id);
      });
}

Schema<ScriptEffect> effectSchema() {
  using S = std::string;
  using V = std::variant<LocalText, S, S, S, S, S>;
  const auto id = types::identifier();
  auto shapes = kindByField<LocalText, S, S, S, S, S>("an effect: say, set, unset, give, take or goto",
                                                      {"say", "set", "unset", "give", "take", "goto"},
                                                      types::text(), id, id, id, id, id);
  return transform<ScriptEffect, V>(
      shapes,
      [](V v) {
        ScriptEffect e;
        e.kind = static_cast<ScriptEffect::Kind>(v.index());
        if (v.index() == 0) e.text = std::get<0>(v);
        else e.id = std::visit([](const auto& x) {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) return x;
            else return std::string();
          }, v);
        return e;
      },
      [](const ScriptEffect& e) {
        switch (e.kind) {
          case ScriptEffect::Kind::say: return V(std::in_place_index<0>, e.text);
          case ScriptEffect::Kind::set: return V(std::in_place_index<1>, e.id);
          case ScriptEffect::Kind::unset: return V(std::in_place_index<2>, e.id);
          case ScriptEffect::Kind::give: return V(std::in_place_index<3>, e.id);
          case ScriptEffect::Kind::take: return V(std::in_place_index<4>, e.id);
          case ScriptEffect::Kind::goTo: return V(std::in_place_index<5>, e.id);
        }
        return V(std::in_place_index<0>, e.text);
      });
}

// Whether the saved game's list (flags or items) holds the id; a missing list holds nothing.
bool holds(const Json& saved, const char* list, const std::string& id) {
  const auto it = saved.find(list);
  return it != saved.end() && it->is_array() && std::any_of(it->begin(), it->end(), [&](const Json& x) { return x == id; });
}

Json& listIn(Json& saved, const char* list) {
  Json& l = saved[list];
  if (!l.is_array()) l = Json::array();
  return l;
}

void append(Json& saved, const char* list, const std::string& id) {
  if (!holds(saved, list, id)) listIn(saved, list).push_back(id);
}

void removeAll(Json& saved, const char* list, const std::string& id) {
  Json kept = Json::array();
  for (const auto& x : listIn(saved, list))
    if (x != id) kept.push_back(x);
  saved[list] = std::move(kept);
}

bool conditionHolds(const ScriptCondition& c, const Json& saved) {
  switch (c.kind) {
    case ScriptCondition::Kind::flag: return holds(saved, "flags", c.id);
    case ScriptCondition::Kind::notFlag: return !holds(saved, "flags", c.id);
    case ScriptCondition::Kind::has: return holds(saved, "items", c.id);
  }
  return false;
}

}  // namespace

const Schema<RoomScript>& roomScriptSchema() {
  static const Schema<RoomScript> schema =
      object<RoomScript>()
          .field("on", &RoomScript::on, scriptOnSchema())
          .optional("target", &RoomScript::target, types::identifier())
          .field("if", &RoomScript::conditions, arrayOf(conditionSchema()), {})
          .field("do", &RoomScript::effects, arrayOf(effectSchema(), 1))
          .rule([](const RoomScript& s, Context& c) {
            if (s.on == ScriptOn::click && !s.target) c.reportAt({"target"}, "custom", "a click script needs a target");
          })
          .build();
  return schema;
}

const Schema<ScriptTrigger>& scriptTriggerSchema() {
  static const Schema<ScriptTrigger> schema = object<ScriptTrigger>()
                                                  .field("on", &ScriptTrigger::on, scriptOnSchema())
                                                  .field("target", &ScriptTrigger::target, anyText(), std::string())
                                                  .build();
  return schema;
}

ScriptOutcome evaluateScripts(const std::vector<RoomScript>& scripts, const ScriptTrigger& trigger, const Json& saved) {
  // The outcome starts from a copy, so the caller's record stays as it was.
  ScriptOutcome state{saved.is_object() ? saved : Json::object(), {}};
  for (const auto& script : scripts) {
    if (script.on != trigger.on) continue;
    if (script.on == ScriptOn::click && script.target != trigger.target) continue;
    const bool allHold = std::all_of(script.conditions.begin(), script.conditions.end(),
                                     [&](const ScriptCondition& c) { return conditionHolds(c, state.saved); });
    if (!allHold) continue;
    for (const auto& effect : script.effects) {
      Json& next = state.saved;
      switch (effect.kind) {
        case ScriptEffect::Kind::say: state.events.push_back({ScriptEvent::Kind::say, effect.text, {}}); break;
        case ScriptEffect::Kind::set: append(next, "flags", effect.id); break;
        case ScriptEffect::Kind::unset: removeAll(next, "flags", effect.id); break;
        case ScriptEffect::Kind::give: append(next, "items", effect.id); break;
        case ScriptEffect::Kind::take: removeAll(next, "items", effect.id); break;
        case ScriptEffect::Kind::goTo:
          next["room"] = effect.id;
          state.events.push_back({ScriptEvent::Kind::goTo, {}, effect.id});
          break;
      }
    }
  }
  return state;
}

Json scriptOutcomeToJson(const ScriptOutcome& outcome) {
  Json events = Json::array();
  for (const auto& e : outcome.events) {
    if (e.kind == ScriptEvent::Kind::say) events.push_back(Json{{"kind", "say"}, {"text", types::text().write(e.text)}});
    else events.push_back(Json{{"kind", "goto"}, {"room", e.room}});
  }
  return Json{{"saved", outcome.saved}, {"events", std::move(events)}};
}

}  // namespace nook
