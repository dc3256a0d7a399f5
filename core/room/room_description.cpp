/*
 * Turns room JSON into the structs of the header and back, then answers questions about the
 * result. Small schemas are nested into larger ones: shapes and faces make parts, parts make
 * objects, and these join the camera, lights, seats, switches and focus views in the room schema.
 * A failed read reports into the Context passed down through the nesting and yields no value. The
 * lookups scan the finished description and hand out pointers into it. Environment tokens link the
 * state of the day, lights and switches to the look of a part: environmentTokens spells the state
 * as words, and chooseLayers matches them against a face's variant keys.
 */
#include "room/room_description.hpp"

#include <algorithm>

namespace nook {
using namespace schema;

namespace {

// ---------------------------------------------------------------------------------------------
// Faces and shapes

Schema<FaceLayer> layerSchema() {
  // The two JSON forms of a layer get a struct each, so that each form has its own required field;
  // neither struct leaves this function.
  struct ColourLayer {
    std::string color;
  };
  struct TextureLayer {
    std::string texture;
  };
  Schema<ColourLayer> colour = object<ColourLayer>().field("color", &ColourLayer::color, types::colourName()).build();
  Schema<TextureLayer> texture =
      object<TextureLayer>().field("texture", &TextureLayer::texture, types::bundlePath()).build();
  using Either = std::variant<ColourLayer, TextureLayer>;
  // The JSON form is told by which field is present, while FaceLayer keeps a kind and one name.
  // The first function folds either form into that pair, the second unfolds it for writing, and
  // both must agree on which kind goes with which field.
  return transform<FaceLayer, Either>(
      firstOf<ColourLayer, TextureLayer>("a layer: {color} or {texture}", colour, texture),
      [](Either e) {
        if (auto* c = std::get_if<ColourLayer>(&e)) return FaceLayer{FaceLayer::Kind::colour, c->color};
        return FaceLayer{FaceLayer::Kind::texture, std::get<TextureLayer>(e).texture};
      },
      [](const FaceLayer& l) -> Either {
        if (l.kind == FaceLayer::Kind::colour) return ColourLayer{l.name};
        return TextureLayer{l.name};
      });
}

// A variant is held to the same rule as the base layers, one to three of them, so whatever
// chooseLayers returns for a face read here has at least one layer.
Schema<Face> faceSchema() {
  Schema<Layers> layers = arrayOf(layerSchema(), 1, 3);
  return object<Face>()
      .field("layers", &Face::layers, layers)
      .field("variants", &Face::variants, mapOf(anyKey(), layers), {})
      .build();
}

// The bounds 0 and 1 on the array allow a quad one hole at most, and a quad without the field gets
// an empty list.
Schema<QuadShape> quadSchema() {
  return object<QuadShape>()
      .field("origin", &QuadShape::origin, types::vec3())
      .field("u", &QuadShape::u, types::vec3())
      .field("v", &QuadShape::v, types::vec3())
      .field("holes", &QuadShape::holes, arrayOf(types::vec4(), 0, 1), {})
      .build();
}

// An absent bottomRadius stays unset instead of being filled with radius here, so code that uses
// the shape has to handle the missing value.
Schema<TubeShape> tubeSchema() {
  return object<TubeShape>()
      .field("center", &TubeShape::center, types::vec2())
      .field("radius", &TubeShape::radius, positiveNumber())
      .optional("bottomRadius", &TubeShape::bottomRadius, positiveNumber())
      .field("top", &TubeShape::top, number())
      .field("bottom", &TubeShape::bottom, number())
      .field("inward", &TubeShape::inward, boolean())
      .build();
}

// Each of the three sizes must be above zero, while the radius may be exactly zero. Yaw, roll and
// dial stay unset when absent.
Schema<RoundedShape> roundedSchema() {
  Schema<Dial> dial = object<Dial>()
                          .field("pivot", &Dial::pivot, types::vec3())
                          .field("axis", &Dial::axis, types::axis())
                          .field("hand", &Dial::hand,
                                 oneOfWords<DialHand>({{"hour", DialHand::hour},
                                                       {"minute", DialHand::minute},
                                                       {"second", DialHand::second}}))
                          .build();
  Schema<Vec3> size = tupleOf<double, 3>(positiveNumber());
  return object<RoundedShape>()
      .field("center", &RoundedShape::center, types::vec3())
      .field("size", &RoundedShape::size, size)
      .field("radius", &RoundedShape::radius, nonNegativeNumber())
      .optional("yaw", &RoundedShape::yaw, number())
      .optional("roll", &RoundedShape::roll, number())
      .optional("dial", &RoundedShape::dial, dial)
      .build();
}

// At least one ellipsoid is required, so a shape read here never has an empty items list. Sway is
// all or nothing: when present it needs both base and amount.
Schema<EllipsoidsShape> ellipsoidsSchema() {
  Schema<Ellipsoid> item = object<Ellipsoid>()
                               .field("center", &Ellipsoid::center, types::vec3())
                               .field("radii", &Ellipsoid::radii, tupleOf<double, 3>(positiveNumber()))
                               .optional("yaw", &Ellipsoid::yaw, number())
                               .optional("tilt", &Ellipsoid::tilt, number())
                               .build();
  Schema<Sway> sway =
      object<Sway>().field("base", &Sway::base, number()).field("amount", &Sway::amount, nonNegativeNumber()).build();
  return object<EllipsoidsShape>()
      .field("items", &EllipsoidsShape::items, arrayOf(item, 1))
      .field("foliage", &EllipsoidsShape::foliage, boolean(), false)
      .optional("sway", &EllipsoidsShape::sway, sway)
      .build();
}

Schema<DiscShape> discSchema() {
  return object<DiscShape>()
      .field("center", &DiscShape::center, types::vec2())
      .field("y", &DiscShape::y, number())
      .field("inner", &DiscShape::inner, nonNegativeNumber())
      .field("outer", &DiscShape::outer, positiveNumber())
      .build();
}

// Indexed by the variant's index() when writing, so the order must be that of the alternatives in
// Shape: a RoundedShape has index 2 and is written as "rounded". Reordering one without the other
// would tag shapes with the wrong word.
constexpr std::array<const char*, 5> kShapeNames = {"quad", "tube", "rounded", "ellipsoids", "disc"};

// The shape's own fields are read by the schema its `shape` word names, so a misspelt field is
// reported against the shape the author meant rather than as a failed alternative.
Schema<Shape> shapeSchema() {
  // Built once here and captured by value in both functions below, because the returned schema
  // outlives these locals; a capture by reference would dangle.
  auto quad = quadSchema();
  auto tube = tubeSchema();
  auto rounded = roundedSchema();
  auto ellipsoids = ellipsoidsSchema();
  auto disc = discSchema();
  return Schema<Shape>(
      [=](const Json& v, Context& c) -> std::optional<Shape> {
        // partSchema turns away anything but an object before it reads the shape, so the search
        // for the field has an object to look in.
        auto it = v.find("shape");
        if (it == v.end()) {
          // The scope is kept in a named variable so that it is still open when the report is
          // made, which places the error at the `shape` field and not at the whole part.
          auto scope = c.enter("shape");
          c.report("missing", "required field is missing");
          return std::nullopt;
        }
        // A value that is not a string, such as 3, is not reported on its own: it matches none of
        // the words and ends in the invalid_value report below.
        const std::string word = it->is_string() ? it->get<std::string>() : "";
        // Each shape schema yields its own type, so this wraps the result in the common variant.
        // On failure it adds no report, since the chosen schema had the same Context to report to.
        auto as = [&](const auto& schema) -> std::optional<Shape> {
          auto r = schema.read(v, c);
          if (!r) return std::nullopt;
          return Shape(std::move(*r));
        };
        if (word == "quad") return as(quad);
        if (word == "tube") return as(tube);
        if (word == "rounded") return as(rounded);
        if (word == "ellipsoids") return as(ellipsoids);
        if (word == "disc") return as(disc);
        auto scope = c.enter("shape");
        c.report("invalid_value", "expected one of quad, tube, rounded, ellipsoids, disc");
        return std::nullopt;
      },
      [=](const Shape& s) {
        // The last branch takes whatever the others did not, which today is only DiscShape. A new
        // alternative in Shape needs its own branch here, a word in kShapeNames and a case in the
        // reader above.
        Json out = std::visit(
            [&](const auto& shape) -> Json {
              using T = std::decay_t<decltype(shape)>;
              if constexpr (std::is_same_v<T, QuadShape>) return quad.write(shape);
              else if constexpr (std::is_same_v<T, TubeShape>) return tube.write(shape);
              else if constexpr (std::is_same_v<T, RoundedShape>) return rounded.write(shape);
              else if constexpr (std::is_same_v<T, EllipsoidsShape>) return ellipsoids.write(shape);
              else return disc.write(shape);
            },
            s);
        // The shape schemas know nothing of the tag, so it is added here. Copying their fields
        // over it is harmless only while no shape has a field of its own called `shape`.
        Json tagged = Json::object();
        tagged["shape"] = kShapeNames[s.index()];
        for (auto& [k, x] : out.items()) tagged[k] = x;
        return tagged;
      });
}

// In JSON a part is one flat object: the shape's fields lie beside `face` and `shadow`. Two
// schemas therefore read the same value, and a shape must not gain a field with either of those
// names, or the two would collide on reading and writing.
Schema<Part> partSchema() {
  struct Rest {
    Face face;
    ShadowCast shadow = ShadowCast::both;
  };
  Schema<Rest> rest = object<Rest>()
                          .field("face", &Rest::face, faceSchema())
                          .field("shadow", &Rest::shadow,
                                 oneOfWords<ShadowCast>({{"none", ShadowCast::none},
                                                         {"lamp", ShadowCast::lamp},
                                                         {"sun", ShadowCast::sun},
                                                         {"both", ShadowCast::both}}),
                                 ShadowCast::both)
                          .build();
  Schema<Shape> shape = shapeSchema();
  return Schema<Part>(
      [=](const Json& v, Context& c) -> std::optional<Part> {
        if (!v.is_object()) {
          c.report("invalid_type", "expected an object, got " + describeType(v));
          return std::nullopt;
        }
        // Both halves are read before either result is tested, so a part with a bad shape and a
        // bad face has both reported in one pass.
        auto s = shape.read(v, c);
        auto r = rest.read(v, c);
        if (!s || !r) return std::nullopt;
        return Part{std::move(*s), std::move(r->face), r->shadow};
      },
      [=](const Part& p) {
        Json out = shape.write(p.shape);
        Json more = rest.write(Rest{p.face, p.shadow});
        for (auto& [k, x] : more.items()) out[k] = x;
        return out;
      });
}

// ---------------------------------------------------------------------------------------------
// The room's records

Schema<RoomCamera> cameraSchema() {
  // The limit of 89 degrees keeps the view short of straight up.
  Schema<Look> look = object<Look>().field("maxPitch", &Look::maxPitch, numberInRange(0, 89)).build();
  Schema<Walk> walk = object<Walk>()
                          .field("min", &Walk::min, types::vec2())
                          .field("max", &Walk::max, types::vec2())
                          .field("floor", &Walk::floor, number())
                          .field("radius", &Walk::radius, positiveNumber())
                          .field("speed", &Walk::speed, positiveNumber())
                          .build();
  // Look and walk are separate options: a room may have either, both or neither. Without look,
  // maxPitchOf answers 0.
  return object<RoomCamera>()
      .field("fov", &RoomCamera::fov, numberInRange(20, 120))
      .field("center", &RoomCamera::center, types::vec2())
      .optional("look", &RoomCamera::look, look)
      .optional("walk", &RoomCamera::walk, walk)
      .build();
}

// Takes the palette's lighting because two defaults come from it, so the schema must be built for
// a given palette. Power and reach must be above zero when given; a light that starts dark says so
// with `on`, which is false by default.
Schema<OrderedMap<RoomLight>> lightsSchema(const Lighting& lighting) {
  Schema<RoomLight> light = object<RoomLight>()
                                .field("position", &RoomLight::position, types::vec3())
                                .field("switch", &RoomLight::switchId, types::identifier())
                                .optional("label", &RoomLight::label, types::text())
                                .field("power", &RoomLight::power, positiveNumber(), lighting.power)
                                .field("reach", &RoomLight::reach, positiveNumber(), lighting.reach)
                                .field("on", &RoomLight::on, boolean(), false)
                                .build();
  // The limit concerns the map as a whole, so it is checked after the single lights. Three lights
  // pass and a fourth is reported. The message spells out the number, so it has to change together
  // with kMaxRoomLights.
  return refine<OrderedMap<RoomLight>>(mapOf(identifierKey(), light), [](const auto& lights, Context& c) {
    if (lights.size() > kMaxRoomLights) c.report("custom", "a room has at most 3 lights");
  });
}

// The ids in `also` are further objects that lead to this seat, besides the one that the seat's
// key names; seatFor searches both.
Schema<Seat> seatSchema() {
  Schema<SeatWrite> write = object<SeatWrite>()
                                .field("target", &SeatWrite::target, types::identifier())
                                .field("at", &SeatWrite::at, types::vec2())
                                .field("pitch", &SeatWrite::pitch, number())
                                .build();
  return object<Seat>()
      .field("approach", &Seat::approach, types::vec2())
      .field("seat", &Seat::seat, types::vec2())
      .field("yaw", &Seat::yaw, number())
      .field("pitch", &Seat::pitch, number(), 0.0)
      .field("height", &Seat::height, nonNegativeNumber())
      .field("also", &Seat::also, arrayOf(types::identifier()), {})
      .optional("write", &Seat::write, write)
      .build();
}

// A switch must list at least one object, since switchToggledBy finds it through that list. The
// duration of a turn must be above zero and is 1 when left out.
Schema<RoomSwitch> switchSchema() {
  Schema<SwitchTurn> turn = object<SwitchTurn>()
                                .field("pivot", &SwitchTurn::pivot, types::vec3())
                                .field("axis", &SwitchTurn::axis, types::axis())
                                .field("angle", &SwitchTurn::angle, number())
                                .field("seconds", &SwitchTurn::seconds, positiveNumber(), 1.0)
                                .build();
  return object<RoomSwitch>()
      .field("objects", &RoomSwitch::objects, arrayOf(types::identifier(), 1))
      .field("on", &RoomSwitch::on, boolean(), false)
      .field("locked", &RoomSwitch::locked, boolean(), false)
      .optional("label", &RoomSwitch::label, types::text())
      .optional("turn", &RoomSwitch::turn, turn)
      .build();
}

// Pitch stops at 89 degrees either way, short of looking straight up or down.
Schema<FocusView> focusSchema() {
  Schema<Box> area = object<Box>().field("min", &Box::min, types::vec3()).field("max", &Box::max, types::vec3()).build();
  return object<FocusView>()
      .field("yaw", &FocusView::yaw, number())
      .field("pitch", &FocusView::pitch, numberInRange(-89, 89), 0.0)
      .field("fill", &FocusView::fill,
             refine<double>(positiveNumber(),
                            [](const double& f, Context& c) {
                              // Together with positiveNumber this makes the range above 0 up to
                              // and including 1: 1 passes, 1.2 is reported here and 0 is refused
                              // by the base schema.
                              if (f > 1) c.report("too_big", "expected a number of at most 1");
                            }),
             0.75)
      .optional("distance", &FocusView::distance, positiveNumber())
      .field("also", &FocusView::also, arrayOf(types::identifier()), {})
      .optional("area", &FocusView::area, area)
      .field("cover", &FocusView::cover, boolean(), false)
      .rule([](const FocusView& v, Context& c) {
        // Each field is valid by itself, so this can only be checked on the whole view. An area
        // without cover is fine; cover without an area is reported.
        if (v.cover && !v.area) c.report("custom", "cover needs an area to fill the screen with");
      })
      .build();
}

// The opening is one of the four upright sides; the top and bottom have no word and so cannot be
// chosen.
Schema<Shade> shadeSchema() {
  return object<Shade>()
      .field("min", &Shade::min, types::vec3())
      .field("max", &Shade::max, types::vec3())
      .field("open", &Shade::open,
             oneOfWords<OpenFace>({{"-x", OpenFace::minusX},
                                   {"+x", OpenFace::plusX},
                                   {"-z", OpenFace::minusZ},
                                   {"+z", OpenFace::plusZ}}))
      .field("depth", &Shade::depth, positiveNumber())
      .field("lip", &Shade::lip, nonNegativeNumber())
      .build();
}

// Gives a pointer into the map itself, or null when no entry passes. The pointer holds only while
// the map lives and is not changed, so the lookups built on this must not be given a temporary
// room whose result is kept.
template <class V>
const typename OrderedMap<V>::Entry* firstWhere(const OrderedMap<V>& map, auto&& test) {
  for (const auto& entry : map)
    if (test(entry)) return &entry;
  return nullptr;
}

bool holds(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

// Depends on no palette, so one instance is built at the first call and shared by reference from
// then on, unlike the room schema, which is built anew for each lighting.
const Schema<RoomObject>& roomObjectSchema() {
  static const Schema<RoomObject> schema = object<RoomObject>()
                                               .field("id", &RoomObject::id, types::identifier())
                                               .field("parts", &RoomObject::parts, arrayOf(partSchema(), 1))
                                               .build();
  return schema;
}

Schema<RoomDescription> roomDescriptionSchema(const Lighting& lighting) {
  // A bearing lies from 0 up to but not including 360, so each direction has one spelling: 359.5
  // passes, while 360 is refused because it would mean the same as 0.
  Schema<double> facing = refine<double>(nonNegativeNumber(), [](const double& f, Context& c) {
    if (f >= 360) c.report("too_big", "expected a bearing below 360");
  });
  // Fields given without a default must be in the file: id, name, facing, camera, lights and
  // objects. The others fall back to an empty list or map, a zero origin, or no shade.
  return object<RoomDescription>()
      .field("id", &RoomDescription::id, types::identifier())
      .field("name", &RoomDescription::name, nonEmptyText())
      .field("facing", &RoomDescription::facing, facing)
      .field("origin", &RoomDescription::origin, types::vec3(), Vec3{0, 0, 0})
      .field("camera", &RoomDescription::camera, cameraSchema())
      .field("lights", &RoomDescription::lights, lightsSchema(lighting))
      .field("seats", &RoomDescription::seats, mapOf(identifierKey(), seatSchema()), {})
      .field("switches", &RoomDescription::switches, mapOf(identifierKey(), switchSchema()), {})
      .field("focus", &RoomDescription::focus, mapOf(identifierKey(), focusSchema()), {})
      .optional("shade", &RoomDescription::shade, shadeSchema())
      .field("objects", &RoomDescription::objects, arrayOf(roomObjectSchema(), 1))
      .field("scripts", &RoomDescription::scripts, arrayOf(roomScriptSchema()), {})
      .build();
}

// ---------------------------------------------------------------------------------------------
// Lookups

const OrderedMap<RoomLight>::Entry* lightToggledBy(const RoomDescription& room, const std::string& object) {
  // Whether the light is on plays no part. If two lights name the same object as their switch,
  // only the earlier one is found.
  return firstWhere(room.lights, [&](const auto& e) { return e.second.switchId == object; });
}

const OrderedMap<RoomSwitch>::Entry* switchToggledBy(const RoomDescription& room, const std::string& object) {
  // The lock is tested inside the search and not on its result, so a locked switch does not hide a
  // later unlocked one that lists the same object.
  return firstWhere(room.switches, [&](const auto& e) { return !e.second.locked && holds(e.second.objects, object); });
}

const OrderedMap<Seat>::Entry* seatFor(const RoomDescription& room, const std::string& object) {
  // Two passes, so that a seat's own key wins over any `also` list, even one earlier in the file.
  // If seat "a" comes first and lists "b" in `also`, the object "b" still gets seat "b"; a single
  // pass testing both would give "a".
  if (auto* keyed = firstWhere(room.seats, [&](const auto& e) { return e.first == object; })) return keyed;
  return firstWhere(room.seats, [&](const auto& e) { return holds(e.second.also, object); });
}

const OrderedMap<FocusView>::Entry* focusFor(const RoomDescription& room, const std::string& object) {
  // The same precedence as in seatFor: a view keyed by the object comes before an earlier view
  // that merely lists it.
  if (auto* keyed = firstWhere(room.focus, [&](const auto& e) { return e.first == object; })) return keyed;
  return firstWhere(room.focus, [&](const auto& e) { return holds(e.second.also, object); });
}

double maxPitchOf(const RoomDescription& room) { return room.camera.look ? room.camera.look->maxPitch : 0; }

// ---------------------------------------------------------------------------------------------
// Environment

Json environmentToJson(const Environment& env) {
  Json out = Json::object();
  out["time"] = std::string(dayStageName(env.time));
  // Set even when there are no lights, because environmentFromJson requires the field and would
  // refuse a record without it.
  out["lights"] = Json::object();
  for (const auto& [id, on] : env.lights) out["lights"][id] = on;
  // An unset record leaves the field out, while a set but empty one is written as an empty object,
  // so the two stay distinct when read back.
  if (env.switches) {
    out["switches"] = Json::object();
    for (const auto& [id, on] : *env.switches) out["switches"][id] = on;
  }
  return out;
}

Environment environmentFromJson(const Json& value) {
  // Keys are not compared with any room, so ids of lights that a room does not have are accepted;
  // environmentTokens passes over them.
  static const Schema<Environment> schema = object<Environment>()
                                                .field("time", &Environment::time, types::dayStage())
                                                .field("lights", &Environment::lights, mapOf(anyKey(), boolean()))
                                                .optional("switches", &Environment::switches, mapOf(anyKey(), boolean()))
                                                .build();
  return validate(schema, value);
}

std::vector<std::string> environmentTokens(const RoomDescription& room, const Environment& env) {
  std::vector<std::string> tokens{std::string(dayStageName(env.time))};
  // Walks the room's lights and not the record's, so each light of the room gets exactly one
  // token. With lights "a" and "b" and a record that holds only a = true, the tokens are
  // "light-a-on" and "light-b-off": a light without a state counts as off.
  for (const auto& [id, _] : room.lights) {
    const bool* on = env.lights.find(id);
    tokens.push_back("light-" + id + (on && *on ? "-on" : "-off"));
  }
  // Switches, in contrast, are taken from the record, so one without a state yields neither an on
  // nor an off token, and no variant keyed on it can match.
  if (env.switches)
    for (const auto& [id, on] : *env.switches) tokens.push_back("switch-" + id + (on ? "-on" : "-off"));
  return tokens;
}

// The variants form the outer loop, so the face's order decides and not that of the tokens. With
// "light-a-on" and "switch-b-on" both among the tokens, a face listing "switch-b-on" first gets
// that one. The result refers into the face, which must outlive its use.
const Layers& chooseLayers(const Face& face, const std::vector<std::string>& tokens) {
  for (const auto& [key, layers] : face.variants)
    if (holds(tokens, key)) return layers;
  return face.layers;
}

}  // namespace nook
