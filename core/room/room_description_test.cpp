// The room file schema: named messages, defaults, the lookups and the environment tokens.
#include "room/room_description.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace nook {
namespace {

// Rooms that leave out a light's power and reach get the first two values here, 2.7 and 42, so the
// expectations on the desk light depend on them.
const Lighting kLighting{2.7, 42, 0.35, 0.2, 10, 0.05};

// A room that passes, parsed afresh on each call, so a test can change its copy without touching
// another's. Tests rely on the desk light being toggled by "lamp" and on the box's single disc at
// objects[0].parts[0].
Json minimalRoom() {
  return parseJson(R"({
    "id": "small", "name": "Small", "facing": 180,
    "camera": {"fov": 77, "center": [80, 56]},
    "lights": {"desk": {"position": [0, 0, 0], "switch": "lamp"}},
    "objects": [{"id": "box", "parts": [{"shape": "disc", "center": [0, 0], "y": 44, "inner": 0, "outer": 10,
                                          "face": {"layers": [{"color": "plaster"}]}}]}]
  })");
}

schema::Result<RoomDescription> checkRoom(const Json& room) { return schema::check(roomDescriptionSchema(kLighting), room); }

// The first issue's message and path, or "" when the room passes.
std::pair<std::string, std::string> firstIssue(const Json& room) {
  const auto r = checkRoom(room);
  if (r.ok()) return {"", ""};
  // The path is compared as dumped JSON text, so an expected path reads like ["focus","window"],
  // with no spaces.
  return {r.issues.front().message, schema::issuesToJson({r.issues.front()})[0]["path"].dump()};
}

Json part(const std::string& text) { return parseJson(text); }

TEST(RoomDescription, DefaultsAreFilledIn) {
  const auto r = checkRoom(minimalRoom());
  ASSERT_TRUE(r.ok()) << schema::issuesText(r.issues);
  const auto& room = *r.value;
  EXPECT_EQ(room.origin, (Vec3{0, 0, 0}));
  const auto& desk = *room.lights.find("desk");
  EXPECT_EQ(desk.power, 2.7);
  EXPECT_EQ(desk.reach, 42);
  EXPECT_FALSE(desk.on);
  EXPECT_TRUE(room.seats.empty() && room.switches.empty() && room.focus.empty() && room.scripts.empty());
  EXPECT_FALSE(room.shade);
  EXPECT_EQ(maxPitchOf(room), 0);  // without camera.look the view cannot pitch
  EXPECT_EQ(room.objects[0].parts[0].shadow, ShadowCast::both);
}

TEST(RoomDescription, NamedMessagesAtTheirFields) {
  Json four = minimalRoom();
  for (const char* id : {"a", "b", "c"}) four["lights"][id] = four["lights"]["desk"];
  EXPECT_EQ(firstIssue(four), (std::pair<std::string, std::string>{"a room has at most 3 lights", R"(["lights"])"}));
  Json three = four;
  // The copies a, b and c made four lights with desk. Erasing one leaves exactly three, which
  // pass, so the limit is inclusive.
  three["lights"].erase("c");
  EXPECT_TRUE(checkRoom(three).ok());

  Json cover = minimalRoom();
  // The rule joins two fields, so the issue is reported at the view itself, not at its cover
  // field.
  cover["focus"]["window"] = parseJson(R"({"yaw": 0, "cover": true})");
  EXPECT_EQ(firstIssue(cover),
            (std::pair<std::string, std::string>{"cover needs an area to fill the screen with", R"(["focus","window"])"}));
  // Only a true value asks for an area; writing cover as false without one passes.
  cover["focus"]["window"]["cover"] = false;
  EXPECT_TRUE(checkRoom(cover).ok());

  Json axis = minimalRoom();
  axis["switches"]["door"] =
      parseJson(R"({"objects": ["door"], "turn": {"pivot": [0, 0, 0], "axis": [0, 0, 0], "angle": 90}})");
  EXPECT_EQ(firstIssue(axis), (std::pair<std::string, std::string>{"an axis needs a direction, not zero length",
                                                                   R"(["switches","door","turn","axis"])"}));
  // A direction need not have unit length: 0.001 along one axis is enough to pass.
  axis["switches"]["door"]["turn"]["axis"] = parseJson("[0, 0, 0.001]");
  const auto turned = checkRoom(axis);
  ASSERT_TRUE(turned.ok());
  // The turn gives no seconds, so the 1 is the schema's default.
  EXPECT_EQ(turned.value->switches.find("door")->turn->seconds, 1);

  Json dial = minimalRoom();
  // A dial inside a part meets the same axis rule as a switch's turn. Only the message is compared
  // here, not the path.
  dial["objects"][0]["parts"][0] = part(R"({"shape": "rounded", "center": [0, 0, 0], "size": [1, 1, 1], "radius": 0,
      "dial": {"pivot": [0, 0, 0], "axis": [0, 0, 0], "hand": "hour"}, "face": {"layers": [{"color": "wood"}]}})");
  EXPECT_EQ(firstIssue(dial).first, "an axis needs a direction, not zero length");
}

TEST(RoomDescription, EdgeValuesOfFieldsAndFaces) {
  // One change to a fresh minimal room and whether the result passes; `what` names the case when
  // the expectation fails. The table does not say which issue a failing case raises.
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    bool passes;
  };
  // Some cases pin both sides of a bound: facing takes 0 and 359.9 but not 360, and fill takes 1
  // but not 0.
  const std::vector<Case> cases = {
      {"facing 0", [](Json& r) { r["facing"] = 0; }, true},
      {"facing 359.9", [](Json& r) { r["facing"] = 359.9; }, true},
      {"facing 360", [](Json& r) { r["facing"] = 360; }, false},
      {"no objects", [](Json& r) { r["objects"] = Json::array(); }, false},
      {"four layers",
       [](Json& r) {
         r["objects"][0]["parts"][0]["face"]["layers"] =
             parseJson(R"([{"color":"a"},{"color":"b"},{"color":"c"},{"color":"d"}])");
       },
       false},
      {"empty layers", [](Json& r) { r["objects"][0]["parts"][0]["face"]["layers"] = Json::array(); }, false},
      {"texture layer",
       [](Json& r) { r["objects"][0]["parts"][0]["face"]["layers"] = parseJson(R"([{"texture":"textures/t000.png"}])"); },
       true},
      {"unknown shape", [](Json& r) { r["objects"][0]["parts"][0]["shape"] = "cone"; }, false},
      {"two holes",
       [](Json& r) {
         // The quad replaces the whole part, so this case and the next differ only in the number
         // of holes: two fail, one passes.
         r["objects"][0]["parts"][0] = parseJson(R"({"shape":"quad","origin":[0,0,0],"u":[1,0,0],"v":[0,1,0],
           "holes":[[0,0,0.5,0.5],[0.5,0.5,1,1]],"face":{"layers":[{"color":"wood"}]}})");
       },
       false},
      {"one hole",
       [](Json& r) {
         r["objects"][0]["parts"][0] = parseJson(R"({"shape":"quad","origin":[0,0,0],"u":[1,0,0],"v":[0,1,0],
           "holes":[[0,0,0.5,0.5]],"face":{"layers":[{"color":"wood"}]}})");
       },
       true},
      {"maxPitch 90", [](Json& r) { r["camera"]["look"] = parseJson(R"({"maxPitch": 90})"); }, false},
      {"fill 1", [](Json& r) { r["focus"]["p"] = parseJson(R"({"yaw": 0, "fill": 1})"); }, true},
      {"fill 0", [](Json& r) { r["focus"]["p"] = parseJson(R"({"yaw": 0, "fill": 0})"); }, false},
      {"unknown fields dropped", [](Json& r) { r["extra"] = 1; r["objects"][0]["parts"][0]["glow"] = true; }, true},
  };
  for (const auto& c : cases) {
    Json room = minimalRoom();
    c.change(room);
    EXPECT_EQ(checkRoom(room).ok(), c.passes) << c.what;
  }
}

TEST(RoomDescription, WrittenRecordReadsBackTheSame) {
  std::ifstream in(std::string(NOOK_SOURCE_DIR) + "/tests/fixtures/bundle/rooms/nook.json");
  const Json file = parseJson(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  const auto schema = roomDescriptionSchema(kLighting);
  // The first write, not the file's own text, is the baseline: the checked record carries defaults
  // that a file may leave out, so only the second pass has to match exactly.
  const Json once = schema.write(schema::validate(schema, file));
  EXPECT_EQ(schema.write(schema::validate(schema, once)), once);
  // 2.6 differs from the default 2.7 in kLighting, so a default that overwrote a given power would
  // show here.
  EXPECT_EQ(once["lights"]["ceiling"]["power"], 2.6);
  EXPECT_EQ(once["lights"]["desk"]["power"], 2.7);
}

TEST(RoomDescription, LookupsTakeTheFirstMatchInFileOrder) {
  Json j = minimalRoom();
  j["lights"]["second"] = parseJson(R"({"position": [0, 0, 0], "switch": "lamp"})");
  // The locked door stands first and lists "door" too, so a lookup that ignored the lock would
  // return it. "frame" is listed by two unlocked switches, which leaves the choice to file order.
  j["switches"] = parseJson(R"({
    "locked-door": {"objects": ["door"], "locked": true, "on": true},
    "door": {"objects": ["door", "frame"]},
    "other": {"objects": ["frame"]}})");
  j["seats"] = parseJson(R"({
    "bed": {"approach": [0, 0], "seat": [0, 0], "yaw": 0, "height": 1, "also": ["pillow"]},
    "chair": {"approach": [0, 0], "seat": [0, 0], "yaw": 0, "height": 1, "also": ["bed", "pillow"]}})");
  j["focus"] = parseJson(R"({"picture": {"yaw": 0, "also": ["frame"]}, "clock": {"yaw": 0, "also": ["picture"]}})");
  const auto room = schema::validate(roomDescriptionSchema(kLighting), j);
  EXPECT_EQ(lightToggledBy(room, "lamp")->first, "desk");
  EXPECT_EQ(lightToggledBy(room, "box"), nullptr);
  EXPECT_EQ(switchToggledBy(room, "door")->first, "door");  // the locked one never toggles
  EXPECT_EQ(switchToggledBy(room, "frame")->first, "door");
  EXPECT_EQ(seatFor(room, "bed")->first, "bed");  // the key wins over an earlier `also`
  EXPECT_EQ(seatFor(room, "pillow")->first, "bed");
  EXPECT_EQ(focusFor(room, "picture")->first, "picture");
  // The result is the view's entry, not the object's: "frame" has no view of its own and leads to
  // picture.
  EXPECT_EQ(focusFor(room, "frame")->first, "picture");
  EXPECT_EQ(focusFor(room, "nothing"), nullptr);
}

TEST(RoomDescription, TokensAndFaceChoice) {
  Json j = minimalRoom();
  j["lights"]["floor"] = parseJson(R"({"position": [0, 0, 0], "switch": "floor-lamp", "on": true})");
  const auto room = schema::validate(roomDescriptionSchema(kLighting), j);
  // Tokens come out as time, lights, then switches, with each state as a suffix: desk false
  // becomes light-desk-off and door true becomes switch-door-on.
  Environment env{DayStage::night, {{"desk", false}, {"floor", true}}, schema::OrderedMap<bool>{{"door", true}}};
  EXPECT_EQ(environmentTokens(room, env),
            (std::vector<std::string>{"night", "light-desk-off", "light-floor-on", "switch-door-on"}));
  // Without switch states no switch tokens are made, so four tokens become three.
  env.switches.reset();
  EXPECT_EQ(environmentTokens(room, env).size(), 3u);

  Face face;
  // The plain layers are the fallback; variants are tried in the order they are pushed.
  face.layers = {{FaceLayer::Kind::colour, "shade"}};
  face.variants.push("light-desk-off", {{FaceLayer::Kind::colour, "shadeD"}});
  face.variants.push("night", {{FaceLayer::Kind::colour, "skyTop"}});
  // At night with the desk light off the first key in the file wins.
  EXPECT_EQ(chooseLayers(face, environmentTokens(room, env))[0].name, "shadeD");
  // With the desk light on, the first variant's token is gone and night is the next match. By day,
  // further down, neither token is present and the plain layers are used.
  env.lights = {{"desk", true}, {"floor", true}};
  EXPECT_EQ(chooseLayers(face, environmentTokens(room, env))[0].name, "skyTop");
  env.time = DayStage::day;
  EXPECT_EQ(chooseLayers(face, environmentTokens(room, env))[0].name, "shade");
}

TEST(RoomDescription, EnvironmentRecordRoundTrips) {
  const Environment env{DayStage::dusk, {{"desk", true}}, schema::OrderedMap<bool>{{"door", false}}};
  EXPECT_EQ(environmentFromJson(environmentToJson(env)), env);
  // Absent switches leave their key out rather than writing null or an empty object, while empty
  // lights still write {}.
  EXPECT_EQ(environmentToJson(Environment{DayStage::day, {}, std::nullopt}).dump(), R"({"time":"day","lights":{}})");
  EXPECT_THROW(environmentFromJson(parseJson(R"({"time": "noon", "lights": {}})")), schema::ValidationError);
}

}  // namespace
}  // namespace nook
