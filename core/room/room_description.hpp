#pragma once
// A room description: the validated room file with every default filled in, and the lookups that
// input, the interface and the camera make on it.
//
// Sections: parts and objects, lights/seats/switches/focus views, the room, lookups,
// environment tokens.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "content/json.hpp"
#include "content/palette.hpp"
#include "content/schema.hpp"
#include "content/value_types.hpp"
#include "game/room_scripts.hpp"

namespace nook {

// ---------------------------------------------------------------------------------------------
// Parts and objects

// One layer of a face: a palette colour by name, or a texture by bundle path.
struct FaceLayer {
  enum class Kind { colour, texture };
  Kind kind = Kind::colour;
  std::string name;  // colour name or bundle path
  bool operator==(const FaceLayer&) const = default;
};
using Layers = std::vector<FaceLayer>;

struct Face {
  Layers layers;
  schema::OrderedMap<Layers> variants;  // environment token -> layers, file order
};

enum class ShadowCast { none, lamp, sun, both };

struct QuadShape {
  Vec3 origin{}, u{}, v{};
  std::vector<Vec4> holes;  // at most one [s0, t0, s1, t1]
};
struct TubeShape {
  Vec2 center{};
  double radius = 0;
  std::optional<double> bottomRadius;
  double top = 0, bottom = 0;
  bool inward = false;
};
enum class DialHand { hour, minute, second };
struct Dial {
  Vec3 pivot{}, axis{};
  DialHand hand = DialHand::hour;
};
struct RoundedShape {
  Vec3 center{}, size{};
  double radius = 0;
  std::optional<double> yaw, roll;
  std::optional<Dial> dial;
};
struct Ellipsoid {
  Vec3 center{}, radii{};
  std::optional<double> yaw, tilt;
};
struct Sway {
  double base = 0, amount = 0;
};
struct EllipsoidsShape {
  std::vector<Ellipsoid> items;
  bool foliage = false;
  std::optional<Sway> sway;
};
struct DiscShape {
  Vec2 center{};
  double y = 0, inner = 0, outer = 0;
};
using Shape = std::variant<QuadShape, TubeShape, RoundedShape, EllipsoidsShape, DiscShape>;

struct Part {
  Shape shape;
  Face face;
  ShadowCast shadow = ShadowCast::both;
};

struct RoomObject {
  std::string id;
  std::vector<Part> parts;
};

// ---------------------------------------------------------------------------------------------
// Camera, lights, seats, switches, focus views, shade

struct Look {
  double maxPitch = 0;
};
struct Walk {
  Vec2 min{}, max{};
  double floor = 0, radius = 0, speed = 0;
};
struct RoomCamera {
  double fov = 0;
  Vec2 center{};
  std::optional<Look> look;
  std::optional<Walk> walk;
};

struct RoomLight {
  Vec3 position{};
  std::string switchId;  // "switch"
  std::optional<LocalText> label;
  double power = 0;  // the palette's lighting.power when the file has none
  double reach = 0;  // the palette's lighting.reach when the file has none
  bool on = false;
};

struct SeatWrite {
  std::string target;
  Vec2 at{};
  double pitch = 0;
};
struct Seat {
  Vec2 approach{}, seat{};
  double yaw = 0, pitch = 0, height = 0;
  std::vector<std::string> also;
  std::optional<SeatWrite> write;
};

struct SwitchTurn {
  Vec3 pivot{}, axis{};
  double angle = 0;
  double seconds = 1;
};
struct RoomSwitch {
  std::vector<std::string> objects;
  bool on = false;
  bool locked = false;
  std::optional<LocalText> label;
  std::optional<SwitchTurn> turn;
};

struct Box {
  Vec3 min{}, max{};
};
struct FocusView {
  double yaw = 0, pitch = 0;
  double fill = 0.75;
  std::optional<double> distance;
  std::vector<std::string> also;
  std::optional<Box> area;
  bool cover = false;
};

enum class OpenFace { minusX, plusX, minusZ, plusZ };
struct Shade {
  Vec3 min{}, max{};
  OpenFace open = OpenFace::minusX;
  double depth = 0, lip = 0;
};

// ---------------------------------------------------------------------------------------------
// The room

inline constexpr std::size_t kMaxRoomLights = 3;

struct RoomDescription {
  std::string id;
  std::string name;
  double facing = 0;
  Vec3 origin{};
  RoomCamera camera;
  schema::OrderedMap<RoomLight> lights;
  schema::OrderedMap<Seat> seats;
  schema::OrderedMap<RoomSwitch> switches;
  schema::OrderedMap<FocusView> focus;
  std::optional<Shade> shade;
  std::vector<RoomObject> objects;
  std::vector<RoomScript> scripts;
};

// The room file's schema; lights without `power` or `reach` take the palette's lighting ones.
schema::Schema<RoomDescription> roomDescriptionSchema(const Lighting& lighting);
// The object and part format, shared with the world's outside objects.
const schema::Schema<RoomObject>& roomObjectSchema();

// ---------------------------------------------------------------------------------------------
// Lookups: each gives the first match in file order, or nothing.

// The light whose `switch` is the object id.
const schema::OrderedMap<RoomLight>::Entry* lightToggledBy(const RoomDescription& room, const std::string& object);
// The first unlocked switch whose objects hold the id.
const schema::OrderedMap<RoomSwitch>::Entry* switchToggledBy(const RoomDescription& room, const std::string& object);
const schema::OrderedMap<Seat>::Entry* seatFor(const RoomDescription& room, const std::string& object);
const schema::OrderedMap<FocusView>::Entry* focusFor(const RoomDescription& room, const std::string& object);
// The greatest upward pitch in degrees: 0 without `camera.look`.
double maxPitchOf(const RoomDescription& room);

// ---------------------------------------------------------------------------------------------
// Environment tokens

// The environment record: the day stage, lights by id, and the switches when there are any.
struct Environment {
  DayStage time = DayStage::night;
  schema::OrderedMap<bool> lights;
  std::optional<schema::OrderedMap<bool>> switches;
  bool operator==(const Environment&) const = default;
};
Json environmentToJson(const Environment& env);
// Reads { time, lights, switches? }; throws a validation failure for a bad record.
Environment environmentFromJson(const Json& value);

// The day stage, `light-<id>-on|off` per room light in key order, then `switch-<id>-on|off` per
// switch the record holds a state for.
std::vector<std::string> environmentTokens(const RoomDescription& room, const Environment& env);
// The first variant key (file order) among the tokens, else the part's own layers.
const Layers& chooseLayers(const Face& face, const std::vector<std::string>& tokens);

}  // namespace nook
