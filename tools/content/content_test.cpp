// The generated content checked against what the game and the cat rely on: the room's fixed
// records, the cat's map heights (by casting rays at the built meshes), free walking spots, the
// focus views and picking through the window, the houses' lit windows, the pixel-art reader and
// byte-for-byte repeatability.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>

#include "cat/cat_map.hpp"
#include "content/palette.hpp"
#include "content/png.hpp"
#include "focus.hpp"
#include "generate.hpp"
#include "library.hpp"
#include "render/geometry.hpp"
#include "render/headless_gl.hpp"
#include "render/scene.hpp"
#include "room/room_description.hpp"
#include "view/walk_area.hpp"
#include "world/world_description.hpp"

namespace nook::content {
namespace {
namespace fs = std::filesystem;

const fs::path kContent = fs::path(NOOK_SOURCE_DIR) / "content";

const Palette& palette() {
  static const Palette p = [] {
    std::ifstream in(kContent / "palette.json");
    return schema::validate(paletteSchema(), parseJson(std::string(std::istreambuf_iterator<char>(in), {})));
  }();
  return p;
}

const Generated& generated() {
  static const Generated g = generate(kContent);
  return g;
}

const RoomDescription& room() {
  static const RoomDescription r = schema::validate(roomDescriptionSchema(palette().lighting), generated().room);
  return r;
}

const WorldDescription& world() {
  static const WorldDescription w = schema::validate(worldDescriptionSchema(), generated().world);
  return w;
}

// ---------------------------------------------------------------------------------------------
// Rays against the room's built meshes, in room coordinates.

struct Triangle {
  Vec3 a, b, c;
  std::string id;
  const Part* part;  // for a quad's texture: a ray passes where no layer covers
};

const std::vector<Triangle>& roomTriangles() {
  static const std::vector<Triangle> all = [] {
    std::vector<Triangle> out;
    for (const auto& object : room().objects)
      for (const auto& part : object.parts) {
        const MeshData mesh = buildPart(part);
        auto at = [&](std::size_t i) { return toRenderer(mesh.position(i)); };  // its own inverse
        if (mesh.indices.empty())
          for (std::size_t i = 0; i + 2 < mesh.vertexCount(); i += 3)
            out.push_back({at(i), at(i + 1), at(i + 2), object.id, &part});
        else
          for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
            out.push_back({at(mesh.indices[i]), at(mesh.indices[i + 1]), at(mesh.indices[i + 2]), object.id, &part});
      }
    return out;
  }();
  return all;
}

struct Hit {
  double distance;
  Vec3 point;
  std::string id;
};

const IndexMap& textureAt(const std::string& path) {
  const std::size_t i = std::stoul(path.substr(std::string("textures/t").size(), 3));
  return generated().textures.at(i);
}

// Whether a quad's layers cover the point: colour layers always do, a texture where its texel
// is covered.
bool covers(const Part& part, const Vec3& p) {
  const auto* q = std::get_if<QuadShape>(&part.shape);
  if (!q) return true;
  const Vec3 d = p - q->origin;
  const double uu = dot(q->u, q->u), uv = dot(q->u, q->v), vv = dot(q->v, q->v), du = dot(d, q->u), dv = dot(d, q->v);
  const double det = uu * vv - uv * uv;
  const double s = (du * vv - dv * uv) / det, t = (dv * uu - du * uv) / det;
  for (const auto& layer : part.face.layers) {
    if (layer.kind == FaceLayer::Kind::colour) return true;
    const IndexMap& m = textureAt(layer.name);
    const int x = std::clamp(int(s * m.width()), 0, m.width() - 1), y = std::clamp(int(t * m.height()), 0, m.height() - 1);
    if (m.covered(x, y)) return true;
  }
  return false;
}

std::optional<Hit> cast(const Vec3& from, const Vec3& direction) {
  const Vec3 d = normalize(direction);
  std::optional<Hit> best;
  for (const auto& t : roomTriangles()) {
    const Vec3 e1 = t.b - t.a, e2 = t.c - t.a, p = cross(d, e2);
    const double det = dot(e1, p);
    if (std::fabs(det) < 1e-12) continue;
    const Vec3 s = from - t.a;
    const double u = dot(s, p) / det;
    if (u < 0 || u > 1) continue;
    const Vec3 q = cross(s, e1);
    const double v = dot(d, q) / det;
    if (v < 0 || u + v > 1) continue;
    const double dist = dot(e2, q) / det;
    if (dist > 1e-6 && (!best || dist < best->distance) && covers(*t.part, from + d * dist))
      best = Hit{dist, from + d * dist, t.id};
  }
  return best;
}

// The height of the first surface straight below (x, from, z).
double surfaceBelow(double x, double z, double from = -20) {
  const auto hit = cast({x, from, z}, {0, 1, 0});
  return hit ? hit->point[1] : std::nan("");
}

// ---------------------------------------------------------------------------------------------
// The room's fixed records

TEST(Room, FixedRecordsHoldExactly) {
  const auto& r = room();
  EXPECT_EQ(r.id, "nook");
  EXPECT_EQ(r.facing, 180);
  EXPECT_EQ(r.origin, (Vec3{0, 0, 0}));
  EXPECT_EQ(r.camera.fov, 77.31961650818019);
  EXPECT_EQ(r.camera.center, (Vec2{80, 56}));
  ASSERT_TRUE(r.camera.look && r.camera.walk);
  EXPECT_EQ(r.camera.look->maxPitch, 80);
  EXPECT_EQ(r.camera.walk->min, (Vec2{-64, -60}));
  EXPECT_EQ(r.camera.walk->max, (Vec2{64, 100}));
  EXPECT_EQ(r.camera.walk->floor, 44);
  EXPECT_EQ(r.camera.walk->radius, 8);
  EXPECT_EQ(r.camera.walk->speed, 35);

  struct LightCase {
    std::string id;
    Vec3 position;
    std::string switchId;
    double power, reach;
    bool on;
  };
  const std::vector<LightCase> lights = {{"desk", {9.5, 10, 92.5}, "lamp", 2.7, 42, true},
                                         {"floor", {58.5, -15, -13}, "floor-lamp", 2.4, 60, false},
                                         {"ceiling", {0, -36.5, 40}, "pendant", 2.6, 95, false}};
  ASSERT_EQ(r.lights.size(), lights.size());
  for (std::size_t i = 0; i < lights.size(); ++i) {
    const auto& [id, light] = *(r.lights.begin() + std::ptrdiff_t(i));
    EXPECT_EQ(id, lights[i].id);
    EXPECT_EQ(light.position, lights[i].position) << id;
    EXPECT_EQ(light.switchId, lights[i].switchId) << id;
    EXPECT_EQ(light.power, lights[i].power) << id;
    EXPECT_EQ(light.reach, lights[i].reach) << id;
    EXPECT_EQ(light.on, lights[i].on) << id;
  }

  const Seat* armchair = r.seats.find("armchair");
  const Seat* chair = r.seats.find("chair");
  const Seat* bed = r.seats.find("bed");
  ASSERT_TRUE(armchair && chair && bed);
  EXPECT_EQ(armchair->approach, (Vec2{32, -4}));
  EXPECT_EQ(armchair->seat, (Vec2{50.5, 18}));
  EXPECT_EQ(std::tuple(armchair->yaw, armchair->pitch, armchair->height), std::tuple(110.0, 0.0, 15.0));
  EXPECT_EQ(chair->approach, (Vec2{-17, 64}));
  EXPECT_EQ(chair->seat, (Vec2{-17, 76}));
  EXPECT_EQ(std::tuple(chair->yaw, chair->pitch, chair->height), std::tuple(0.0, -20.0, 8.0));
  ASSERT_TRUE(chair->write);
  EXPECT_EQ(chair->write->target, "papers");
  EXPECT_EQ(chair->write->at, (Vec2{-16, 86}));
  EXPECT_EQ(chair->write->pitch, -38);
  EXPECT_EQ(chair->also, (std::vector<std::string>{"desk"}));
  EXPECT_EQ(bed->approach, (Vec2{18, 68}));
  EXPECT_EQ(bed->seat, (Vec2{45.5, 90}));
  EXPECT_EQ(std::tuple(bed->yaw, bed->pitch, bed->height), std::tuple(180.0, 6.0, 15.0));
  EXPECT_EQ(bed->also, (std::vector<std::string>{"bedding", "pillow"}));

  ASSERT_EQ(r.switches.size(), 1u);
  const RoomSwitch* door = r.switches.find("door");
  ASSERT_TRUE(door && door->turn);
  EXPECT_EQ(door->objects, (std::vector<std::string>{"door-leaf"}));
  EXPECT_TRUE(door->locked);
  EXPECT_FALSE(door->on);
  EXPECT_EQ(door->turn->pivot, (Vec3{6, 0, -59.4}));
  EXPECT_EQ(door->turn->axis, (Vec3{0, -1, 0}));
  EXPECT_EQ(door->turn->angle, 155);
  EXPECT_EQ(door->turn->seconds, 1.4);

  const std::vector<std::pair<std::string, double>> views = {{"clock", 180},         {"picture", 0},
                                                             {"picture-meadow", 90}, {"picture-portrait", 90},
                                                             {"picture-sunset", 90}, {"window-view", 0}};
  ASSERT_EQ(r.focus.size(), views.size());
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto& [id, view] = *(r.focus.begin() + std::ptrdiff_t(i));
    EXPECT_EQ(id, views[i].first);
    EXPECT_EQ(view.yaw, views[i].second) << id;
    EXPECT_EQ(view.pitch, 0) << id;
    EXPECT_EQ(view.cover, id == "window-view") << id;
  }
  const FocusView* window = r.focus.find("window-view");
  ASSERT_TRUE(window->area);
  EXPECT_EQ(window->area->min, (Vec3{-22, -14, 104}));
  EXPECT_EQ(window->area->max, (Vec3{-9.5, 0, 104}));

  ASSERT_TRUE(r.shade);
  EXPECT_EQ(r.shade->min, (Vec3{30, 36, 54}));
  EXPECT_EQ(r.shade->max, (Vec3{64, 44.5, 97}));
  EXPECT_EQ(r.shade->open, OpenFace::minusX);
  EXPECT_EQ(std::tuple(r.shade->depth, r.shade->lip), std::tuple(9.0, 2.5));

  const std::vector<std::string> ids = {
      "room",         "window",          "curtains",   "picture",    "bookshelf",      "plant",
      "desk",         "desk-books",      "papers",     "mug",        "lamp",           "chair",
      "bed",          "bedding",         "pillow",     "rug",        "wardrobe",       "door",
      "door-leaf",    "floor-plant",     "armchair",   "side-table", "floor-lamp",     "dresser",
      "mirror",       "wall-shelf",      "clock",      "laundry",    "pendant",        "trunk",
      "picture-meadow", "picture-portrait", "picture-sunset", "pouf", "tree",          "catbed"};
  std::vector<std::string> got;
  for (const auto& o : r.objects) got.push_back(o.id);
  EXPECT_EQ(got, ids);
  EXPECT_TRUE(r.scripts.empty());
}

// The shell: floor at 44, ceiling at −52, walls at x = ±64, z = −60 and z = 100, and the window
// opening cut out of the window wall at x −24 … 8, y −46 … 16.
TEST(Room, ShellAndWindowOpening) {
  const RoomObject& shell = room().objects.front();
  std::set<std::string> planes;
  std::optional<std::array<double, 4>> opening;
  for (const auto& part : shell.parts) {
    const auto* q = std::get_if<QuadShape>(&part.shape);
    if (!q) continue;
    const auto b = partBounds(part);
    Vec3 lo = b[0], hi = b[0];
    for (const auto& p : b)
      for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
    if (lo[1] == hi[1] && hi[0] - lo[0] == 128 && hi[2] - lo[2] == 160) planes.insert("y " + std::to_string(int(lo[1])));
    if (lo[0] == hi[0] && hi[2] - lo[2] == 160 && lo[1] == -52 && hi[1] == 44) planes.insert("x " + std::to_string(int(lo[0])));
    if (lo[2] == hi[2] && hi[0] - lo[0] == 128 && lo[1] == -52 && hi[1] == 44) {
      planes.insert("z " + std::to_string(int(lo[2])));
      if (lo[2] == 100 && q->holes.size() == 1) {
        const auto& h = q->holes[0];
        const Vec3 a = q->origin + q->u * h[0] + q->v * h[1], c = q->origin + q->u * h[2] + q->v * h[3];
        opening = {std::min(a[0], c[0]), std::max(a[0], c[0]), std::min(a[1], c[1]), std::max(a[1], c[1])};
      }
    }
  }
  EXPECT_EQ(planes, (std::set<std::string>{"y 44", "y -52", "x -64", "x 64", "z -60", "z 100"}));
  ASSERT_TRUE(opening);
  EXPECT_NEAR((*opening)[0], -24, 1e-9);
  EXPECT_NEAR((*opening)[1], 8, 1e-9);
  EXPECT_NEAR((*opening)[2], -46, 1e-9);
  EXPECT_NEAR((*opening)[3], 16, 1e-9);
}

// Each lamp's shade shows unlit with its light off, and the lamp is what switches the light.
TEST(Room, LampShadesHaveTheirOffVariant) {
  for (const auto& [id, light] : room().lights) {
    int shades = 0;
    for (const auto& object : room().objects)
      for (const auto& part : object.parts)
        if (part.face.variants.contains("light-" + id + "-off")) {
          EXPECT_EQ(object.id, light.switchId) << id;
          ++shades;
        }
    EXPECT_GE(shades, 2) << "the shade, inside and out, of light " << id;
  }
}

// ---------------------------------------------------------------------------------------------
// The cat's map

// The ground the cat's map gives on the floor: the basket's cushion within 7 of its centre,
// the rug on its rectangle, else the floor.
double mapFloor(double x, double z) {
  if (std::hypot(x + 40, z - 72) < 7) return 42.5;
  if (x >= -30 && x <= 26 && z >= 53 && z <= 72) return 43.4;
  return 44;
}

TEST(CatMap, SurfacesLieWhereTheMapSaysTheyDo) {
  struct Case {
    const char* what;
    double x, z, y;
  };
  const std::vector<Case> cases = {
      {"desk place", -8, 89, 22},           {"landing on the desk", -6, 86, 22},
      {"leaving the desk", -6, 85, 22},     {"toward the sill", -8, 91, 22},
      {"desk front edge", -6, 82.5, 22},    {"in front of the desk", -6, 81.5, 44},
      {"desk back, under the sill", -8, 94.5, 22},
      {"sill place", -8, 96.8, 16},         {"sill front edge", -8, 95.5, 16},
      {"bed place", 42, 72, 23},            {"landing on the bed", 35, 64, 23},
      {"leaving the bed", 34, 62, 23},      {"bed's left edge", 29, 62, 23},
      {"beside the bed", 27, 62, 44},     {"bed head end", 45, 84, 23},
      {"basket centre", -40, 72, 42.5},     {"basket cushion", -36, 72, 42.5},
      {"basket rim", -33, 72, 41},          {"basket rim behind", -40, 79, 41},
      {"past the basket", -31.5, 72, 44},
  };
  for (const auto& c : cases) EXPECT_NEAR(surfaceBelow(c.x, c.z), c.y, 1e-4) << c.what;
}

// Every floor place and the points the cat jumps from and lands on are open floor at the
// height of the map: nothing stands on them.
TEST(CatMap, FloorPlacesAreOpenAtTheMapsHeight) {
  const std::vector<std::pair<const char*, Vec2>> spots = {
      {"front", {-2, 67}},        {"rug", {-10, 62}},          {"rugHunt", {-24, 61}},
      {"books", {-31, 62.5}},       {"underWindow", {-14, 68}},  {"right", {14, 59}},
      {"hideHeadDoor", {23, 88}}, {"hideFootDoor", {22, 68}},  {"desk take-off", {-5, 76}},
      {"desk landing", {-5, 70}}, {"bed take-off", {22, 62}},  {"bed landing", {15, 57}},
      {"detour", {-27, 59}},      {"catbed", {-42.9, 71.85}},   {"out of the back strip", {-42.9, 64}},
  };
  for (const auto& [what, p] : spots) EXPECT_NEAR(surfaceBelow(p[0], p[1], -10), mapFloor(p[0], p[1]), 1e-4) << what;
}

// The cat file's own map against the room: every place, every link's ends and every ceiling lie
// where the room's meshes are, at the heights the file gives.
TEST(CatMap, TheCatFileAgreesWithTheRoom) {
  std::ifstream in(kContent / "cat.json");
  const auto cat = schema::validate(catDescriptionSchema(), parseJson(std::string(std::istreambuf_iterator<char>(in), {})));
  // From just above the surface: under the bed, a floor spot is seen below the bed's underside.
  auto check = [&](const std::string& what, const std::string& surface, const Vec3& p) {
    const double want = groundHeight(cat, surface, p[0], p[2]);
    // A point's own y only seeds the body's height, which then follows the ground: a few floor
    // points at 44 lie on the rug's edge, and the room agrees with the map there.
    EXPECT_NEAR(surfaceBelow(p[0], p[2], want - 4), want, 1e-4) << what << " at y " << p[1];
  };
  for (const auto& [name, place] : cat.places.PLACES) check("place " + name, place.surface, place.pos);
  for (const auto& link : cat.places.LINKS) {
    check("the start of " + link.from + " to " + link.to, link.from, link.start);
    check("the end of " + link.from + " to " + link.to, link.to, link.end);
  }
  for (const auto& [surface, y] : cat.places.SURFACE_Y) {
    const auto& place = placeByName(cat, surface);
    EXPECT_NEAR(surfaceBelow(place.pos[0], place.pos[2], y - 4), y, 1e-4) << surface;
  }
  const auto& b = cat.places.CATBED;
  EXPECT_NEAR(surfaceBelow(b.x + (b.inner + b.outer) / 2, b.z, b.rim - 2), b.rim, 1e-4) << "the basket's rim";
  EXPECT_NEAR(surfaceBelow(b.x, b.z + b.inner - 0.5, b.rim - 2), b.cushion, 1e-4) << "the basket's cushion";
  EXPECT_NEAR(surfaceBelow(b.x + b.outer + 0.5, b.z, b.rim - 2), b.floor, 1e-4) << "beside the basket";
  const auto& r = cat.places.RUG;
  for (const auto& [x, z] : std::vector<Vec2>{{r.x0 + 0.5, r.z0 + 0.5}, {r.x1 - 0.5, r.z1 - 0.5}}) {
    EXPECT_NEAR(surfaceBelow(x, z, r.y - 2), r.y, 1e-4) << "rug at " << x << ", " << z;
  }
  EXPECT_NEAR(surfaceBelow(r.x1 + 0.5, r.z0 + 1, r.y - 2), cat.places.FLOOR.y, 1e-4) << "past the rug";
  for (const auto& c : cat.places.CEILINGS)
    for (const auto& [x, z] : std::vector<Vec2>{{(c.x0 + c.x1) / 2, (c.z0 + c.z1) / 2}, {c.x0 + 1, c.z0 + 1}, {c.x1 - 1, c.z1 - 1}}) {
      const auto up = cast({x, c.y + 1, z}, {0, -1, 0});
      ASSERT_TRUE(up) << x << ", " << z;
      EXPECT_NEAR(up->point[1], c.y, 1e-4) << "the ceiling over " << x << ", " << z;
    }
}

// Under the bed: its underside at 36 over x 30 … 64 and z 54 … 97, and the way in from the room
// side open below it.
TEST(CatMap, UnderTheBed) {
  for (auto [x, z] : std::vector<Vec2>{{36, 88}, {36, 68}, {50, 80}, {62, 56}, {31, 96}}) {
    const auto up = cast({x, 43.5, z}, {0, -1, 0});
    ASSERT_TRUE(up) << x << ", " << z;
    EXPECT_NEAR(up->point[1], 36, 1e-4) << x << ", " << z;
  }
  for (double z : {58.0, 68.0, 80.0, 88.0, 95.0})
    for (double y : {37.0, 40.0, 43.0}) {
      const auto in = cast({20, y, z}, {1, 0, 0});
      ASSERT_TRUE(in);
      EXPECT_GE(in->point[0], 63.9) << "the way under the bed at z " << z << ", y " << y << " meets " << in->id;
    }
}

// The books point the cat eyes, seen from the books place, is on the books.
TEST(CatMap, BooksPointIsOnTheBookshelf) {
  const Vec3 eye = {-32, 39, 64}, books = {-47, 19, 92.6};
  const auto hit = cast(eye, books - eye);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->id, "bookshelf");
  EXPECT_NEAR(hit->distance, distance(eye, books), 0.2);
}

// ---------------------------------------------------------------------------------------------
// Walking

TEST(Walking, SeatApproachesAndHomeAreFree) {
  const auto area = WalkArea::of(room());
  ASSERT_TRUE(area);
  std::vector<std::pair<std::string, Vec2>> spots = {{"home", {0, 10}}, {"home in a tall image", {0, 5}}};
  for (const auto& [id, seat] : room().seats) spots.push_back({id + " approach", seat.approach});
  for (const auto& [what, p] : spots) {
    const std::string* by = area->probe(p);
    EXPECT_FALSE(by) << what << " is blocked by " << *by;
  }
}

TEST(Walking, TheWritingSpotIsOnTheDeskAndThePapersArePaper) {
  EXPECT_NEAR(surfaceBelow(-16, 86), 22, 1e-4);
  int quads = 0;
  for (const auto& object : room().objects)
    if (object.id == "papers")
      for (const auto& part : object.parts) quads += std::holds_alternative<QuadShape>(part.shape);
  EXPECT_GE(quads, 1);
}

// What each seat is for, in view from it: the desk leads to the chair (the sit tip names it), the
// sheet being written lies whole in the picture, and from the bed the room faces the viewer, its
// door near the middle and the ceiling a band at the top.
TEST(Walking, SeatsShowWhatTheyAreSatOnFor) {
  const auto* chairSeat = seatFor(room(), "desk");
  ASSERT_TRUE(chairSeat);
  EXPECT_EQ(chairSeat->first, "chair");

  constexpr double kRadians = M_PI / 180;
  const auto seated = [](const Seat& seat, double pitch) {
    return Pose{seat.seat, seat.height, seat.yaw * kRadians, pitch * kRadians};
  };
  const Seat& chair = *room().seats.find("chair");
  ASSERT_TRUE(chair.write);
  // The sheet's corners where writing lays it: at the spot, 0.1 above the papers' top, turned
  // by the sheet's own small angle (the writing prop is 4.4 by 6.2).
  const double top = 21.55, turn = -0.06;
  const Vec3 spot{chair.write->at[0], top - 0.1, chair.write->at[1]};
  const Pose writing = seated(chair, chair.write->pitch);
  for (const auto [u, v] : {std::pair{-2.2, -3.1}, {2.2, -3.1}, {-2.2, 3.1}, {2.2, 3.1}}) {
    const Vec3 corner{spot[0] + u * std::cos(turn) - v * std::sin(turn), spot[1],
                      spot[2] + u * std::sin(turn) + v * std::cos(turn)};
    const Vec3 s = screenPoint(room(), writing, corner);
    EXPECT_TRUE(std::fabs(s[0]) < 0.9 && std::fabs(s[1]) < 0.9)
        << "the sheet's corner " << u << "," << v << " at " << s[0] << "," << s[1];
  }

  const Seat& bed = *room().seats.find("bed");
  const Pose lying = seated(bed, bed.pitch);
  const Vec3 door = screenPoint(room(), lying, {19, 11.5, -59.3});
  EXPECT_LT(std::fabs(door[1]), 0.4) << "the door's middle at " << door[1];
  // Straight ahead, where the far wall meets the ceiling.
  const Vec3 corner = screenPoint(room(), lying, {bed.seat[0], -52, -60});
  EXPECT_GT(corner[1], 0.5) << "the ceiling reaches down to " << corner[1];
}

// ---------------------------------------------------------------------------------------------
// Focus views

TEST(Focus, EveryViewShowsItsObjectWhole) {
  for (const auto& [id, view] : room().focus) {
    const auto pose = focusPose(room(), id);
    ASSERT_TRUE(pose) << id;
    if (view.area) continue;
    for (const auto& object : room().objects)
      if (object.id == id)
        for (const auto& part : object.parts)
          for (const auto& p : partBounds(part)) {
            const Vec3 s = screenPoint(room(), *pose, p);
            EXPECT_TRUE(std::fabs(s[0]) < 1 && std::fabs(s[1]) < 1 && s[2] < 1) << id << " leaves the screen";
          }
  }
}

// Through the window the view shows the world: on no ray through the screen does a room object
// other than the tree outside come first.
TEST(Focus, TheWindowViewLooksOutPastTheFrame) {
  const auto pose = focusPose(room(), "window-view");
  ASSERT_TRUE(pose);
  const Vec3 eye = cameraRoomPosition(*pose);
  const double f = 100;  // focal length in pixels of the 160 × 144 image
  for (int py = 0; py <= 144; py += 12)
    for (int px = 0; px <= 160; px += 16) {
      // Yaw 0 and pitch 0: right is +x, down is +y, forward is +z.
      const Vec3 dir = {(px - 80) / f, (py - 56) / f, 1};
      const auto hit = cast(eye, dir);
      if (hit) EXPECT_EQ(hit->id, "tree") << "pixel " << px << ", " << py;
    }
}

// The scene picks by triangles, not by texels: through the window's opening a pick finds the
// tree outside or nothing, so a double tap on the glass can reach the window's view, while the
// frame's border is still the window.
TEST(Focus, PickingThroughTheWindowFindsWhatIsOutside) {
  HeadlessGl gl;
  std::map<std::string, Image> textures;
  for (std::size_t i = 0; i < generated().textures.size(); ++i) {
    char path[32];
    std::snprintf(path, sizeof path, "textures/t%03zu.png", i);
    textures.emplace(path, decodePng(generated().textures[i].png()));
  }
  Scene scene(ImageSize{160, 144}, room(), palette(), textures, true);
  const auto pose = focusPose(room(), "window-view");
  ASSERT_TRUE(pose);
  scene.setOptics(room().camera.fov, false);
  scene.setView(*pose);
  int outside = 0;
  for (double y = -0.9; y <= 0.91; y += 0.3)
    for (double x = -0.9; x <= 0.91; x += 0.3) {
      const auto picked = scene.pick(x, y);
      if (picked) EXPECT_EQ(*picked, "tree") << x << ", " << y;
      else ++outside;
    }
  EXPECT_GT(outside, 0);
  const Vec3 border = screenPoint(room(), *pose, {-22.5, -16, 103});
  EXPECT_EQ(scene.pick(border[0], border[1]), "window");
}

// ---------------------------------------------------------------------------------------------
// The world

TEST(World, ObjectsAndFoliage) {
  std::vector<std::string> ids;
  for (const auto& o : world().objects) ids.push_back(o.id);
  std::vector<std::string> want = {"street"};
  for (int i = 0; i <= 10; ++i) want.push_back("house-7-" + std::to_string(i));
  for (int i = 0; i <= 9; ++i) want.push_back("house-19-" + std::to_string(i));
  for (const char* t : {"street-tree-3", "street-tree-5", "street-tree-8"}) want.push_back(t);
  EXPECT_EQ(ids, want);

  // Two swaying foliage parts on the room's tree and on each street tree: eight leaf emitters.
  int foliage = 0;
  auto count = [&](const std::vector<RoomObject>& objects) {
    for (const auto& o : objects)
      for (const auto& part : o.parts)
        if (const auto* e = std::get_if<EllipsoidsShape>(&part.shape); e && e->foliage) {
          ++foliage;
          EXPECT_TRUE(e->sway) << o.id;
          EXPECT_TRUE(o.id == "tree" || o.id.starts_with("street-tree")) << o.id;
          const auto& name = part.face.layers[0].name;
          EXPECT_TRUE(name == "treeLeaf" || name == "treeLeafD") << o.id;
        }
  };
  count(room().objects);
  count(world().objects);
  EXPECT_EQ(foliage, 8);
}

// Every house front has a day map and, for the four dark stages, a lit map in which only the
// window panes differ: lit-window texels carrying their window's id. No two windows share one.
TEST(World, HouseFrontsLightTheirWindowsEachByItsOwnId) {
  const auto lit = *palette().indexOf("litWindow");
  std::set<int> ids;
  int windows = 0;
  for (const auto& house : world().objects) {
    if (!house.id.starts_with("house-")) continue;
    const Part& front = house.parts.at(0);
    ASSERT_EQ(front.face.layers.size(), 1u) << house.id;
    const IndexMap& day = textureAt(front.face.layers[0].name);
    std::string litPath;
    for (const char* stage : {"night", "dawn", "sunset", "dusk"}) {
      const Layers* layers = front.face.variants.find(stage);
      ASSERT_TRUE(layers) << house.id << " " << stage;
      if (litPath.empty()) litPath = (*layers)[0].name;
      EXPECT_EQ((*layers)[0].name, litPath) << house.id;
    }
    const IndexMap& night = textureAt(litPath);
    ASSERT_EQ(day.width(), night.width());
    ASSERT_EQ(day.height(), night.height());
    std::set<int> own;
    for (int y = 0; y < day.height(); ++y)
      for (int x = 0; x < day.width(); ++x) {
        EXPECT_EQ(day.window(x, y), 0);
        EXPECT_EQ(day.covered(x, y), night.covered(x, y));
        if (night.window(x, y)) {
          EXPECT_EQ(night.index(x, y), lit);
          own.insert(night.window(x, y));
        } else {
          EXPECT_EQ(night.index(x, y), day.index(x, y)) << house.id << " at " << x << ", " << y;
        }
      }
    EXPECT_GE(own.size(), 3u) << house.id;
    for (int id : own) EXPECT_TRUE(ids.insert(id).second) << "window id " << id << " again in " << house.id;
    windows += int(own.size());
  }
  EXPECT_LE(windows, 255);
}

TEST(World, TexturesHoldPaletteIndicesAndNameTheirNumbers) {
  const auto& maps = generated().textures;
  ASSERT_FALSE(maps.empty());
  for (const auto& m : maps)
    for (int y = 0; y < m.height(); ++y)
      for (int x = 0; x < m.width(); ++x) EXPECT_LT(m.index(x, y), palette().bases.size());
  EXPECT_EQ(Textures::pathOf(0), "textures/t000.png");
  EXPECT_EQ(Textures::pathOf(maps.size() - 1).size(), std::string("textures/t000.png").size());
}

// ---------------------------------------------------------------------------------------------
// Repeatability and the written tree

TEST(Tree, TheSameSourcesGiveTheSameBytes) {
  const auto a = bundleTree(kContent, generate(kContent));
  const auto b = bundleTree(kContent, generate(kContent));
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a.contains("rooms/nook.json"));
  EXPECT_TRUE(a.contains("world.json"));
  EXPECT_TRUE(a.contains("game.json"));
  for (const auto& [path, _] : a) EXPECT_FALSE(path.starts_with("sources/")) << path;
}

TEST(Tree, WritingReplacesWhatChangedAndRemovesWhatIsGone) {
  const fs::path out = fs::temp_directory_path() / ("nook-content-test-" + std::to_string(::getpid()));
  fs::remove_all(out);
  fs::create_directories(out / "textures");
  std::ofstream(out / "textures" / "t999.png") << "left over";
  const std::size_t files = writeBundleTree(kContent, generated(), out);
  EXPECT_FALSE(fs::exists(out / "textures" / "t999.png"));
  EXPECT_TRUE(fs::exists(out / "textures" / "t000.png"));
  std::size_t written = 0;
  for (const auto& item : fs::recursive_directory_iterator(out)) written += item.is_regular_file();
  EXPECT_EQ(written, files);
  const auto stamp = fs::last_write_time(out / "rooms" / "nook.json");
  writeBundleTree(kContent, generated(), out);
  EXPECT_EQ(fs::last_write_time(out / "rooms" / "nook.json"), stamp) << "an unchanged file is not rewritten";
  fs::remove_all(out);
}

// ---------------------------------------------------------------------------------------------
// Pixel art

TEST(PixelArt, LegendRowsAndFaults) {
  const Colours colours({{"wood", 13}, {"leaf", 24}});
  const IndexMap m = readPixelArt("# a tiny leaf\nw = wood\nl = leaf\n---\nwl \n ll\n", colours, "tiny");
  ASSERT_EQ(m.width(), 3);
  ASSERT_EQ(m.height(), 2);
  EXPECT_EQ(m.index(0, 0), 13);
  EXPECT_EQ(m.index(1, 1), 24);
  EXPECT_FALSE(m.covered(2, 0));
  EXPECT_FALSE(m.covered(0, 1));
  struct Fault {
    const char* text;
    const char* message;
  };
  for (const auto& f : std::vector<Fault>{{"w = wood\n---\nwx\n", "tiny: 'x' is not in the legend"},
                                          {"w = wood\n---\nww\nw\n", "tiny: row 2 is not as long as the first"},
                                          {"w = walnut\n---\nw\n", "colour walnut is not in the palette"},
                                          {"w=wood\n---\nw\n", "tiny:1: a legend line is \"<char> = <colour name>\""},
                                          {"w = wood\n---\n", "tiny: no rows after ---"}}) {
    try {
      readPixelArt(f.text, colours, "tiny");
      ADD_FAILURE() << "accepted: " << f.text;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), f.message);
    }
  }
}

}  // namespace
}  // namespace nook::content
