/*
 * Checks that room scripts validate as they should and that running them gives the right record
 * and events. The text of a case goes through scripts(), which parses and validates it; an
 * accepted list then goes to evaluateScripts with a trigger and a saved record. The result carries
 * a new record and a list of events, and the events are compared as JSON text, so the order of
 * their fields counts as well.
 */
#include "game/room_scripts.hpp"

#include <gtest/gtest.h>

#include "game/saved_game.hpp"

namespace nook {
namespace {

std::vector<RoomScript> scripts(const char* text) {
  return schema::validate(schema::arrayOf(roomScriptSchema()), Json::parse(text));
}

// Two calls with the same arguments must give equal records, since the tests compare against a
// fresh saved() to show that nothing changed.
Json saved(const char* flags = "[]", const char* items = "[]") {
  Json s = newSavedGame("nook");
  s["flags"] = Json::parse(flags);
  s["items"] = Json::parse(items);
  return s;
}

ScriptTrigger enter() { return {ScriptOn::enter, {}}; }

TEST(RoomScripts, AnEarlierScriptsEffectsCountForTheNext) {
  // The first script sets visited, so the second's notFlag fails and the third's flag holds.
  // Conditions checked against the starting record would give "first time" instead.
  const auto list = scripts(R"([
    {"on":"enter","do":[{"set":"visited"}]},
    {"on":"enter","if":[{"notFlag":"visited"}],"do":[{"say":"first time"}]},
    {"on":"enter","if":[{"flag":"visited"}],"do":[{"say":{"en-US":"again","de-DE":"wieder"}}]}
  ])");
  const Json before = saved();
  const auto out = evaluateScripts(list, enter(), before);
  EXPECT_EQ(out.saved["flags"], Json::parse(R"(["visited"])"));
  ASSERT_EQ(out.events.size(), 1u);
  EXPECT_EQ(scriptOutcomeToJson(out)["events"].dump(), R"([{"kind":"say","text":{"en-US":"again","de-DE":"wieder"}}])");
  EXPECT_EQ(before, saved());  // the old record is unchanged
}

TEST(RoomScripts, EffectsOnFlagsItemsAndRoom) {
  const auto list = scripts(R"([{"on":"click","target":"lamp","do":[
    {"give":"key"},{"give":"map"},{"take":"coin"},{"unset":"dark"},{"set":"lit"},{"goto":"attic"},{"goto":"cellar"}]}])");
  // key is already held and lit already set, so neither is doubled; taking the absent coin does
  // nothing; unset removes both copies of dark. Each goto makes an event, but the last one decides
  // the room.
  const auto out = evaluateScripts(list, {ScriptOn::click, "lamp"}, saved(R"(["dark","lit","dark"])", R"(["key"])"));
  EXPECT_EQ(out.saved["flags"], Json::parse(R"(["lit"])"));
  EXPECT_EQ(out.saved["items"], Json::parse(R"(["key","map"])"));
  EXPECT_EQ(out.saved["room"], "cellar");
  EXPECT_EQ(scriptOutcomeToJson(out)["events"].dump(), R"([{"kind":"goto","room":"attic"},{"kind":"goto","room":"cellar"}])");
  // Another target, or an enter, runs nothing and keeps the record.
  EXPECT_EQ(evaluateScripts(list, {ScriptOn::click, "bed"}, saved()).saved, saved());
  EXPECT_TRUE(evaluateScripts(list, enter(), saved()).events.empty());
}

TEST(RoomScripts, TheFirstKindCarriedDecides) {
  // has is written before flag here, yet flag decides: the order is the reader's own, not that of
  // the text.
  const auto list = scripts(R"([{"on":"enter","if":[{"has":"key","flag":"open"}],"do":[{"set":"a","give":"b"}]}])");
  EXPECT_EQ(list[0].conditions[0].kind, ScriptCondition::Kind::flag);
  EXPECT_EQ(list[0].effects[0].kind, ScriptEffect::Kind::set);
  // A bad value of the first kind carried is not read as a later kind (which could reverse it).
  const struct {
    const char* text;
    const char* path;
  } bad[] = {
      {R"([{"on":"enter","if":[{"flag":"Bad Id","notFlag":"x"}],"do":[{"set":"a"}]}])", R"([0,"if",0,"flag"])"},
      {R"([{"on":"enter","if":[{"notFlag":7,"has":"key"}],"do":[{"set":"a"}]}])", R"([0,"if",0,"notFlag"])"},
      {R"([{"on":"enter","do":[{"say":5,"set":"a"}]}])", R"([0,"do",0,"say"])"},
      {R"([{"on":"enter","do":[{"take":"A B","goto":"attic"}]}])", R"([0,"do",0,"take"])"},
  };
  for (const auto& c : bad) {
    try {
      scripts(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const schema::ValidationError& e) {
      EXPECT_EQ(schema::issuesToJson(e.issues()).at(0).at("path").dump(), c.path) << c.text;
    }
  }
}

TEST(RoomScripts, InvalidScriptsAreRejected) {
  const char* cases[] = {
      R"([{"on":"enter","do":[]}])",
      R"([{"on":"look","do":[{"set":"a"}]}])",
      R"([{"on":"click","do":[{"set":"a"}]}])",
      R"([{"on":"enter","if":[{"maybe":"a"}],"do":[{"set":"a"}]}])",
      R"([{"on":"enter","do":[{"jump":"a"}]}])",
      R"([{"on":"enter","do":[{"say":{"de-DE":"hallo"}}]}])",
  };
  for (const char* text : cases) EXPECT_THROW(scripts(text), schema::ValidationError) << text;
  // The loop above already shows that this text is refused; here the message tells which rule
  // refused it.
  try {
    scripts(R"([{"on":"click","do":[{"set":"a"}]}])");
  } catch (const schema::ValidationError& e) {
    EXPECT_EQ(e.issues().at(0).message, "a click script needs a target");
  }
}

}  // namespace
}  // namespace nook
