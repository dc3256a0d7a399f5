#pragma once
// Room scripts: a room's own small rules. On entering the room or clicking an object, when the
// conditions hold for the saved game, the effects say a line, set or clear flags, give or take
// items, or go to another room. Evaluation makes a new saved game and never changes the old one.
#include <optional>
#include <string>
#include <vector>

#include "content/json.hpp"
#include "content/schema.hpp"
#include "content/value_types.hpp"

namespace nook {

enum class ScriptOn { enter, click };

struct ScriptCondition {
  enum class Kind { flag, notFlag, has };
  Kind kind = Kind::flag;
  std::string id;
};

struct ScriptEffect {
  enum class Kind { say, set, unset, give, take, goTo };
  Kind kind = Kind::say;
  LocalText text;  // say
  std::string id;  // every other kind: the flag, item or room
};

struct RoomScript {
  ScriptOn on = ScriptOn::enter;
  std::optional<std::string> target;
  std::vector<ScriptCondition> conditions;  // "if"
  std::vector<ScriptEffect> effects;        // "do"
};

struct ScriptTrigger {
  ScriptOn on = ScriptOn::enter;
  std::string target;  // for click
};

struct ScriptEvent {
  enum class Kind { say, goTo };
  Kind kind = Kind::say;
  LocalText text;
  std::string room;
};

struct ScriptOutcome {
  Json saved;
  std::vector<ScriptEvent> events;
};

const schema::Schema<RoomScript>& roomScriptSchema();
const schema::Schema<ScriptTrigger>& scriptTriggerSchema();

ScriptOutcome evaluateScripts(const std::vector<RoomScript>& scripts, const ScriptTrigger& trigger, const Json& saved);

// { saved, events: [{kind: "say", text} | {kind: "goto", room}] }
Json scriptOutcomeToJson(const ScriptOutcome& outcome);

}  // namespace nook
