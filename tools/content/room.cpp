// The room `nook`: a small bedroom and study under a south window. Coordinates are the room's:
// x to the right, y down (floor 44, ceiling −52), z away from the starting view (window wall at
// 100, door wall at −60). The furniture's heights are the cat's map: desk top 22, windowsill 16,
// bed top 23 with its underside at 36, rug top 43.4, basket rim 41 and cushion 42.5.
//
// Sections: camera and the room's fixed records, the shell, the window wall, the desk, the bed,
// the left wall, the door wall, the right wall, the floor, the tree outside.
#include <cmath>

#include "library.hpp"
#include "parts.hpp"
#include "textures_room.hpp"
#include "trees.hpp"

namespace nook::content {
namespace {

Face col(const char* name) { return Face::colour(name); }

constexpr double kDegree = kPi / 180;

// A shade lit while its light is on, in fabric colours while it is off.
Face shadeFace(const std::string& light, const char* lit, const char* off) {
  // The token is built from the light's key in lights(), so "desk" gives "light-desk-off". A key
  // renamed there has to be renamed in the shadeFace calls too, or the shade would keep its lit
  // colour.
  return col(lit).variant("light-" + light + "-off", col(off));
}

// ---------------------------------------------------------------------------------------------
// Camera and the room's fixed records

Json camera() {
  // The walk's min and max are the lines of the walls themselves, x −64 to 64 and z −60 to 100,
  // and its floor is the y of the floor quad in roomShell. Moving a wall means changing both
  // places.
  return {{"fov", 77.31961650818019},
          {"center", {80, 56}},
          {"look", {{"maxPitch", 80}}},
          {"walk", {{"min", {-64, -60}}, {"max", {64, 100}}, {"floor", 44}, {"radius", 8}, {"speed", 35}}}};
}

Json lights() {
  // The keys are the names the shades' variants use, while "switch" holds the id of the object
  // that stands for the light: "lamp", "floor-lamp" and "pendant" are ids given further down.
  Json l = Json::object();
  // The position lies inside the bulb of deskLamp, which spans y 7.9 to 10.5. The other two lights
  // sit in their bulbs in the same way, so a lamp that is moved needs its light moved with it.
  l["desk"] = {{"position", {9.5, 10, 92.5}}, {"switch", "lamp"}, {"on", true}};
  l["floor"] = {{"position", {58.5, -15, -13}}, {"switch", "floor-lamp"}, {"power", 2.4}, {"reach", 60}, {"on", false}};
  l["ceiling"] = {{"position", {0, -36.5, 40}}, {"switch", "pendant"}, {"power", 2.6}, {"reach", 95}, {"on", false}};
  return l;
}

Json seats() {
  Json s = Json::object();
  s["armchair"] = {{"approach", {32, -4}}, {"seat", {50.5, 18}}, {"yaw", 110}, {"pitch", 0}, {"height", 15}};
  // The desk leads to its chair, as the sit tip promises; writing looks down at the sheet, and the
  // bed looks a little up, across the room to the door.
  s["chair"] = {{"approach", {-17, 64}}, {"seat", {-17, 76}}, {"yaw", 0},      {"pitch", -20},
                {"height", 8},           {"also", {"desk"}},  {"write", {{"target", "papers"}, {"at", {-16, 86}}, {"pitch", -38}}}};
  s["bed"] = {{"approach", {18, 68}}, {"seat", {45.5, 90}}, {"yaw", 180},
              {"pitch", 6},           {"height", 15},       {"also", {"bedding", "pillow"}}};
  return s;
}

Json switches() {
  Json s = Json::object();
  // The leaf alone is named, so the architrave, which is the object "door", stays put. The pivot's
  // x of 6 is the leaf's edge away from the knobs, and its z of −59.4 lies midway between the two
  // knobs. As the axis is vertical, the pivot's y has no effect.
  s["door"] = {{"objects", {"door-leaf"}},
               {"on", false},
               {"locked", true},
               {"turn", {{"pivot", {6, 0, -59.4}}, {"axis", {0, -1, 0}}, {"angle", 155}, {"seconds", 1.4}}}};
  return s;
}

Json focus() {
  // Each yaw looks straight at the wall the thing hangs on: 180 for the door wall, 0 for the
  // window wall, 90 for the left wall. Something moved to another wall needs a new yaw here.
  Json f = Json::object();
  f["clock"] = {{"yaw", 180}, {"pitch", 0}};
  f["picture"] = {{"yaw", 0}, {"pitch", 0}};
  f["picture-meadow"] = {{"yaw", 90}, {"pitch", 0}};
  f["picture-portrait"] = {{"yaw", 90}, {"pitch", 0}};
  f["picture-sunset"] = {{"yaw", 90}, {"pitch", 0}};
  // No object built in this room has this id, so the entry carries its own area: an upright
  // rectangle at z 104, just beyond the frame at 103 and left of the upright bar that starts at x
  // −8.8.
  f["window-view"] = {{"yaw", 0}, {"pitch", 0}, {"cover", true}, {"area", {{"min", {-22, -14, 104}}, {"max", {-9.5, 0, 104}}}}};
  return f;
}

Json shade() {
  // The space under the bed: from the underside at 36 to just below the floor at 44, so that the
  // floor itself lies inside, and open toward −x, the side facing the room. It has to follow the
  // measures in bed().
  return {{"min", {30, 36, 54}}, {"max", {64, 44.5, 97}}, {"open", "-x"}, {"depth", 9}, {"lip", 2.5}};
}

// ---------------------------------------------------------------------------------------------
// The shell: floor, ceiling and four walls, the window and door openings cut out.

Json roomShell(Library& lib) {
  const auto& c = lib.colours;
  auto& t = lib.textures;
  // The long walls share one texture and the short ones have their own, made for lengths of 160
  // and 128. The names are taken in this order, and that order decides their numbers.
  const std::string side = t.add(wallpaper(c, 160, true)), end = t.add(wallpaper(c, 128, false));
  // The door wall's quad starts at the floor and runs upward, so its first texture row lies at the
  // bottom; the paper is flipped to stand upright there.
  const std::string doorEnd = t.add(flipRows(wallpaper(c, 128, false)));
  // Each wall starts at its left end as seen from inside, so the papers are not mirrored. The
  // holes are fractions of the quad: 0.3125 and 0.5625 of 128 put the window at x −24 to 8, and
  // 0.0625 and 0.7083 of 96 at y −46 to 16. The door's quad runs from x 64 leftward and from the
  // floor up, so 0.25 to 0.453125 is x 32 to 6, and 0 to 0.6458 is y 44 to −18.
  return object("room",
                {quad({-64, 44, -60}, {128, 0, 0}, {0, 0, 160}, Face::texture(t.add(floorPlanks(c))), Shadow::none),
                 quad({-64, -52, -60}, {128, 0, 0}, {0, 0, 160}, Face::texture(t.add(ceilingBeams(c)))),
                 quad({-64, -52, 100}, {128, 0, 0}, {0, 96, 0}, Face::texture(end), Shadow::both,
                      Vec4{0.3125, 0.0625, 0.5625, 0.7083333333333334}),
                 quad({-64, -52, -60}, {0, 0, 160}, {0, 96, 0}, Face::texture(side)),
                 quad({64, -52, 100}, {0, 0, -160}, {0, 96, 0}, Face::texture(side)),
                 quad({64, 44, -60}, {-128, 0, 0}, {0, -96, 0}, Face::texture(doorEnd), Shadow::both,
                      Vec4{0.25, 0, 0.453125, 0.6458333333333334}),
                 // A roof over the ceiling for the sun's shadows alone: rays skimming a wall's top edge
                 // at sunrise or sunset would otherwise slip between wall and ceiling.
                 quad({-72, -60, -68}, {144, 0, 0}, {0, 0, 176}, col("ceiling"), Shadow::sun),
                 // The light switch by the door.
                 quad({39.5, -4.3, -59.7}, {-3, 0, 0}, {0, 4.6, 0}, col("frameW"), Shadow::none)});
}

// ---------------------------------------------------------------------------------------------
// The window wall: the window, its curtains, the picture over the bed, the bookshelf.

Json window(Library& lib) {
  // The frame is 32 by 62 with a border of three, so its hole runs from x −21 to 5 and y −43 to
  // 13. The bars are separate quads, each a little nearer the room, so they still cross the
  // opening.
  auto& t = lib.textures;
  // The frame's texture is see-through inside its border, and rays ignore texels: the opening
  // is cut out of the quad, so that pointing through the glass reaches what lies outside.
  return object("window",
                {quad({-24, -46, 103}, {32, 0, 0}, {0, 62, 0}, Face::texture(t.add(windowFrame(lib.colours))),
                      Shadow::none, Vec4{3.0 / 32, 3.0 / 62, 29.0 / 32, 59.0 / 62}),
                 quad({-8.8, -46, 102.9}, {1.6, 0, 0}, {0, 62, 0}, col("frameW")),
                 quad({-24, -26.8, 102.8}, {32, 0, 0}, {0, 1.6, 0}, col("frameW")),
                 quad({-24, -46, 100}, {32, 0, 0}, {0, 0, 6}, col("plaster")),
                 quad({-24, -46, 100}, {0, 0, 6}, {0, 62, 0}, col("plaster")),
                 quad({8, -46, 100}, {0, 0, 6}, {0, 62, 0}, col("plaster")),
                 // The sill the cat sits on: its top at 16 from z 95 to the outside.
                 box({-8, 17.25, 100.5}, {36, 2.5, 11}, 0.5, col("frameW"))});
}

Json curtains(Library& lib) {
  // One cloth serves both curtains. The right one starts at its outer edge and runs leftward,
  // which mirrors the texture, and the inner edges meet the opening at x −24 and 8.
  const std::string cloth = lib.textures.add(curtain(lib.colours));
  return object("curtains", {ellipsoids({{{-8, -49.5, 98}, {29, 0.7, 0.7}}}, col("brass"), false, std::nullopt, Shadow::lamp),
                             quad({-34, -49, 98.2}, {10, 0, 0}, {0, 64, 0}, Face::texture(cloth), Shadow::sun),
                             quad({18, -49, 98.2}, {-10, 0, 0}, {0, 64, 0}, Face::texture(cloth), Shadow::sun)});
}

Json picture(Library& lib) {
  const IndexMap print = framed(lib.colours, botanical(lib.colours), 3, "woodD", "wood");
  return object("picture", {quad({36.4, -40, 99.3}, {19.2, 0, 0}, {0, 23.4, 0}, Face::texture(lib.textures.add(print)),
                                 Shadow::none)});
}

// The bookshelf in the corner: x −62 … −36, z 91 … 100, from the floor up to −26. Its boards
// are drawn on the front; the shelves' tops, the back and the inner side are quads behind it.
Json bookshelf(Library& lib) {
  const auto& c = lib.colours;
  // One texel a unit: 26 wide and 70 high from y −26. The middle is cleared so that the books and
  // shelves behind show through, and the boards are then drawn across the gap.
  IndexMap front(26, 70, c("wood"));
  front.clearRect(2, 2, 24, 67);
  front.vline(1, 0, 70, c("woodD"));
  front.vline(24, 2, 67, c("woodHi"));
  front.hline(0, 26, 0, c("woodHi"));
  // Whole texels can't hit every shelf: row 17 starts at y −9 and row 50 at 24, half a unit above
  // the tops at −8.5 and 24.5, while row 34 meets 8 exactly.
  for (int row : {17, 34, 50}) {
    front.hline(2, 24, row, c("woodHi"));
    front.hline(2, 24, row + 1, c("wood"));
  }
  front.hline(2, 24, 67, c("woodHi"));
  front.rect(0, 68, 26, 70, c("woodD"));
  // In depth the front lies at z 91, the rows of books at 92.6 and the back at 99.6. The order
  // matters, as the books are flat pictures that must show through the front yet hide the back.
  std::vector<Json> parts = {
      side({-62, -26, 91}, {-36, 44, 91}, "-z", Face::texture(lib.textures.add(front))),
      side({-36, -26, 91}, {-36, 44, 100}, "+x", col("wood")),
      quad({-60, -24, 99.6}, {22, 0, 0}, {0, 65, 0}, col("panelD")),
      side({-60, -24, 91}, {-60, 41, 99.6}, "+x", col("woodD")),
      side({-60, -24, 91.2}, {-38, -24, 99.6}, "top", col("wood")),
  };
  // The shelves' tops at 24.5, 8 and −8.5; the plinth's top (41) is the lowest shelf.
  for (double top : {41.0, 24.5, 8.0, -8.5}) parts.push_back(side({-60, top, 91.2}, {-38, top, 99.6}, "top", col("woodHi")));
  // A new seed for each shelf; with the same one, equal maps would share one texture and the rows
  // would repeat.
  int seed = 1;
  for (double floor : {41.0, 24.5, 8.0, -8.5}) {
    const std::string row = lib.textures.add(bookRow(c, 44, 28, seed++));
    // The row is 14 high and ends on its shelf: over the top at 24.5 it spans y 10.5 to 24.5,
    // which leaves 2.5 below the next top at 8, enough for the board.
    parts.push_back(quad({-60, floor - 14, 92.6}, {22, 0, 0}, {0, 14, 0}, Face::texture(row)));
  }
  return object("bookshelf", std::move(parts));
}

// ---------------------------------------------------------------------------------------------
// The desk under the window and what stands on it.

Json plant() {
  std::vector<Blob> back, front;
  for (int i = 0; i < 7; ++i) {
    // The angle serves twice, placing the leaf round the stem and, as its yaw, pointing its long
    // radius outward. The remainders vary reach and height without random numbers, so the plant is
    // the same in each build: i = 4 gives a reach of 2.8 and y 9.
    const double a = i * 0.9, r = 2.2 + (i % 3) * 0.6;
    back.push_back({{-29 + std::cos(a) * r, 9 - (i % 4) * 1.6, 92 + std::sin(a) * r * 0.6}, {2.4, 1.3, 1.5}, a, 0.5});
  }
  for (int i = 0; i < 6; ++i) {
    const double a = 0.4 + i * 1.05, r = 1.4 + (i % 2) * 1.2;
    front.push_back({{-29 + std::cos(a) * r, 11.5 - (i % 3) * 2.2, 89.8 + std::sin(a) * r * 0.5}, {2.2, 1.1, 1.3}, a, -0.4});
  }
  // The pot stands on the desk top at 22. The disc of earth lies at 15.2, below the rim's edge at
  // 14.4, and is 0.05 narrower than the pot so that it does not poke through.
  return object("plant", {tube({-29, 91}, 15.2, 22, 3.1, 2.4, false, col("pot")),
                          tube({-29, 91}, 14.4, 15.6, 3.4, 3.3, false, col("pot")),
                          disc({-29, 91}, 15.2, 0, 3.05, col("gap")),
                          ellipsoids(back, col("leafD")),
                          ellipsoids(front, col("leaf"))});
}

// The desk: x −34 … 14, z 82 … 99.5, its top at 22; a drawer pedestal on the left, a panel on
// the right, a modesty board at the back.
Json desk(Library& lib) {
  // The boxes given to side are flattened to the face that is drawn, so lo and hi share the
  // coordinate that side reads. The drawers' texture is made for 11 by 20, the size of the
  // pedestal's front below the desk top's edge.
  return object("desk",
                {side({-34, 22, 82}, {14, 22, 99.5}, "top", Face::texture(lib.textures.add(deskTop(lib.colours)))),
                 side({-34, 22, 82}, {14, 24, 82}, "-z", col("wood")),
                 side({14, 22, 82}, {14, 24, 99.5}, "+x", col("wood")),
                 quad({-23, 24, 82.6}, {34.5, 0, 0}, {0, 3, 0}, col("wood")),
                 side({-34, 24, 82.2}, {-23, 44, 82.2}, "-z", Face::texture(lib.textures.add(drawers(lib.colours, 11, 20, 3)))),
                 side({-23, 24, 82.2}, {-23, 44, 99.2}, "+x", col("wood")),
                 side({12.5, 24, 83}, {12.5, 44, 98.5}, "+x", col("wood")),
                 side({-23, 24, 98}, {12.5, 37, 98}, "-z", col("woodD"))});
}

// Two books lying on the desk's back right corner, each its top, spine and end.
Json deskBooks() {
  std::vector<Json> parts;
  struct Book {
    Vec3 lo, hi;
    const char* cover;
  };
  // Since y grows downward, the second book's hi of 19.8 is the first one's top, and the first
  // rests on the desk at 22. A change of thickness has to be carried from one to the next.
  for (const auto& b : {Book{{-3, 19.8, 92.4}, {6, 22, 98.6}, "bookBlue"}, Book{{-2.6, 17.8, 92.8}, {5.2, 19.8, 98.2}, "bookRed"}}) {
    parts.push_back(side(b.lo, b.hi, "top", col(b.cover)));
    parts.push_back(side(b.lo, b.hi, "-z", col("bookCream")));
    parts.push_back(side(b.lo, b.hi, "-x", col(b.cover)));
  }
  return object("desk-books", std::move(parts));
}

Json papers() {
  std::vector<Json> parts;
  // Centre x, height and yaw in radians. The sheets lie 0.15 apart, starting 0.15 above the desk
  // top, so that neither they nor the desk share a plane and flicker.
  const std::array<std::array<double, 3>, 3> sheets = {{{-21.5, 21.85, 0.12}, {-21, 21.7, -0.05}, {-20.6, 21.55, 0.2}}};
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const auto [x, y, yaw] = sheets[i];
    const Vec3 u = {6 * std::cos(yaw), 0, 6 * std::sin(yaw)}, v = {-8 * std::sin(yaw), 0, 8 * std::cos(yaw)};
    // A quad starts at a corner, so half of each edge is taken off the centre. For the first
    // sheet, turned by 0.12, u is about (5.96, 0, 0.72) and v (−0.96, 0, 7.94), which puts the
    // corner at x −24, z 86.67.
    const Vec3 origin = Vec3{x, y, 91} - u * 0.5 - v * 0.5;
    parts.push_back(quad(origin, u, v, col(i == 1 ? "sheetD" : "sheet"), Shadow::lamp));
  }
  return object("papers", std::move(parts));
}

Json mug() {
  // The inward tube is the inner wall. It reaches down to 18.8, a little past the drink's surface
  // at 18.6, so no gap shows between them. The handle is an ellipsoid sunk partly into the side.
  return object("mug", {tube({3.5, 87.5}, 17.6, 22, 1.8, 1.7, false, col("mug")),
                        tube({3.5, 87.5}, 17.6, 18.8, 1.6, 1.6, true, col("mug")),
                        disc({3.5, 87.5}, 18.6, 0, 1.6, col("woodD")),
                        ellipsoids({{{5.5, 19.8, 87.5}, {1.1, 1.6, 0.45}}}, col("mug"))});
}

Json deskLamp() {
  // The light sits inside bulb and shade, so these take no part in shadows; otherwise they would
  // shut it in. The stem directly below it casts in the sun alone. The shade is two shells, the
  // inner 0.05 narrower, so that outside and inside can have different colours without sharing a
  // surface.
  return object("lamp", {tube({9.5, 92.5}, 21, 22, 3.3, 3.7, false, col("brass")),
                         disc({9.5, 92.5}, 21, 0, 3.3, col("brass")),
                         tube({9.5, 92.5}, 11.8, 21, 0.45, 0.5, false, col("brass"), Shadow::sun),
                         tube({9.5, 92.5}, 5.5, 11.5, 2.8, 5.2, false, shadeFace("desk", "shade", "bookCream"), Shadow::none),
                         tube({9.5, 92.5}, 5.5, 11.5, 2.75, 5.15, true, shadeFace("desk", "shadeD", "sheetD"), Shadow::none),
                         ellipsoids({{{9.5, 9.2, 92.5}, {1.3, 1.3, 1.3}}}, shadeFace("desk", "sun", "sheet"), false,
                                    std::nullopt, Shadow::none)});
}

// The chair at the desk, its back toward the room: seat top at 28, x −23 … −11, z 73 … 83.5.
Json chair(Library& lib) {
  // The legs near the desk end under the seat at 30, while the pair at z 74 runs up to 11 and
  // carries the back. The slats fill the space between the top rail at 13.5 and the seat at 28.
  return object("chair", {side({-23, 28, 72.9}, {-11, 28, 83.5}, "top", col("wood")),
                          side({-23, 28, 72.9}, {-11, 30, 72.9}, "-z", col("woodD")),
                          side({-11, 28, 72.9}, {-11, 30, 83.5}, "+x", col("woodD")),
                          tube({-22.2, 82}, 30, 44, 0.7, 0.6, false, col("woodD")),
                          tube({-11.8, 82}, 30, 44, 0.7, 0.6, false, col("woodD")),
                          tube({-22.2, 74}, 11, 44, 0.75, 0.65, false, col("woodD")),
                          tube({-11.8, 74}, 11, 44, 0.75, 0.65, false, col("woodD")),
                          side({-23, 10.9, 73.6}, {-11, 13.5, 73.6}, "-z", col("wood")),
                          quad({-23, 13.5, 74}, {12, 0, 0}, {0, 14.5, 0},
                               Face::texture(lib.textures.add(chairSlats(lib.colours))))});
}

// ---------------------------------------------------------------------------------------------
// The bed: head against the window wall, open underneath from the room side.

Json bed() {
  // The rail ends at 36, where the underside lies, and nothing closes the room side below it.
  // "bottom" takes its height from hi, "top" from lo, which is why both corners give the same y.
  // The two rounded boxes are the ends, reaching down to the floor.
  return object("bed", {side({28, 30, 55}, {28, 36, 97.5}, "-x", col("wood")),
                        side({28.5, 36, 55}, {64, 36, 97.5}, "bottom", col("woodD")),
                        side({28.5, 24, 86}, {63.5, 24, 97.4}, "top", col("sheet")),
                        side({28.5, 24, 86}, {28.5, 30, 97.4}, "-x", col("sheetD")),
                        box({46, 26, 98.6}, {36, 36, 2.4}, 1.2, col("wood")),
                        box({46, 31, 54.2}, {36, 26, 2.2}, 1, col("wood"))});
}

Json bedding(Library& lib) {
  const auto& c = lib.colours;
  auto& t = lib.textures;
  // The quilt's top and its hanging side meet along x 27.6, 0.4 outside the rail so that the cloth
  // hangs in front of it. The strip of sheet lies 0.1 higher and spans z 84.2 to 87.4, covering
  // the quilt's edge at 86.4.
  return object("bedding", {quad({27.6, 23, 55.4}, {36.4, 0, 0}, {0, 0, 31}, Face::texture(t.add(quilt(c, 36, 31, 3, false)))),
                            quad({27.6, 23, 55.4}, {0, 0, 31}, {0, 9, 0}, Face::texture(t.add(quilt(c, 31, 9, 4, true)))),
                            quad({28, 22.9, 84.2}, {35.5, 0, 0}, {0, 0, 3.2}, col("sheet"))});
}

Json pillow() {
  // The two pillows reach down to 24.2, slightly into the sheet at 24, so that they seem to rest
  // in it rather than touch at a point.
  return object("pillow", {ellipsoids({{{40, 21.6, 92.2}, {7.5, 2.6, 4.2}, 0, 0}, {{52, 21.6, 92.2}, {7.5, 2.6, 4.2}, 0, 0}},
                                      col("sheet")),
                           ellipsoids({{{38.5, 19.6, 88.4}, {4.2, 3.4, 1.5}, 0.1, 0}}, col("quiltB"))});
}

// ---------------------------------------------------------------------------------------------
// The left wall: wardrobe by the door, three pictures, the big plant by the bookshelf.

// The wardrobe against the left wall by the door: x −64 … −46, z −58 … −22, up to −44.
Json wardrobe(Library& lib) {
  const auto& c = lib.colours;
  // One texel a unit, like the front it covers: 36 along z and 88 high.
  IndexMap front(36, 88, c("wood"));
  const IndexMap door = panelled(c, 17, 78, 1, 3, "wood", "woodD", "woodHi");
  // Two doors of 17 leave one texel of wood at each side: 1 + 17 + 17 + 1 = 36. They start at row
  // 4, below the cornice drawn on rows 0 to 3, and end at 82, above the plinth at 85.
  front.paste(door, 1, 4);
  front.paste(door, 18, 4);
  // Drawn after the doors, which would cover them. Columns 15 and 20 lie equally far from the line
  // between the doors at 18.
  for (int x : {15, 20}) front.rect(x, 42, x + 1, 47, c("brass"));
  IndexMap end(18, 88, c("wood"));
  for (IndexMap* m : {&front, &end}) {
    m->rect(0, 0, m->width(), 3, c("woodD"));
    m->hline(0, m->width(), 3, c("woodHi"));
    m->rect(0, 85, m->width(), 88, c("woodD"));
  }
  // On a "+z" side the first column lies at the larger x, so this light edge falls on the corner
  // shared with the front.
  end.vline(0, 4, 85, c("woodHi"));
  return object("wardrobe", {side({-64, -44, -58}, {-46, 44, -22}, "+x", Face::texture(lib.textures.add(front))),
                             side({-64, -44, -22}, {-46, 44, -22}, "+z", Face::texture(lib.textures.add(end)))});
}

Json framedPicture(const std::string& id, Library& lib, const IndexMap& canvas, double z, double y, double width,
                   const char* frame, const char* frameLight) {
  const IndexMap art = framed(lib.colours, canvas, 3, frame, frameLight);
  // Multiplying by the double first keeps the division from being one of whole numbers. A framed
  // map of 66 by 48 texels at width 22 comes out 16 high; the frame counts as part of the width.
  const double height = width * art.height() / art.width();
  return object(id, {quad({-63.3, y - height / 2, z - width / 2}, {0, 0, width}, {0, height, 0},
                          Face::texture(lib.textures.add(art)), Shadow::none)});
}

Json floorPlant() {
  std::vector<Blob> dark, light;
  // Broad leaves on arching stems, lighter toward the top.
  for (int i = 0; i < 22; ++i) {
    // A step of about 137.5 degrees keeps leaves that follow each other from lining up. The rise
    // goes through 0.3 to 0.9 in fives and the reach through 4 to 9.4 in fours, so height and
    // distance do not repeat together.
    const double a = i * 2.39996, rise = 0.3 + (i % 5) * 0.15;
    const double reach = 4 + (i % 4) * 1.8;
    const Vec3 c = {-55 + std::cos(a) * reach, 24 - rise * 40 - (i % 3) * 2, 84 + std::sin(a) * reach * 0.8};
    // The higher the leaf, the smaller its tilt: 0.23 at a rise of 0.3, about −0.01 at 0.9. Leaves
    // above y 8 go to the light list: i = 0 lands at 12 and is dark, i = 4 at −14 and is light.
    Blob b{c, {3.6, 1.4, 2.2}, a, 0.35 - rise * 0.4};
    (c[1] < 8 ? light : dark).push_back(b);
  }
  for (int i = 0; i < 8; ++i) {
    const double a = i * 0.8;
    // The stems: thin, steeply tilted blobs close to the middle, in the dark leaves' colour so
    // that they can share that part.
    dark.push_back({{-55 + std::cos(a) * 2, 26, 84 + std::sin(a) * 2}, {2.6, 0.5, 0.5}, a, 1.2});
  }
  return object("floor-plant", {tube({-55, 84}, 31.5, 44, 5.4, 4.2, false, col("pot")),
                                tube({-55, 84}, 30, 32, 6, 5.9, false, col("pot")),
                                disc({-55, 84}, 31, 0, 5.3, col("gap")),
                                ellipsoids(dark, col("leafD")),
                                ellipsoids(light, col("leaf"))});
}

Json pouf(Library& lib) {
  const auto& c = lib.colours;
  auto& t = lib.textures;
  const std::string knit = t.add(knitSide(c));
  // Two tubes make the rounded side: the upper widens from 5.5 to 6.6, where the lower takes over
  // at y 34. Radii and heights have to agree at the joint and at the top disc, or a gap opens.
  return object("pouf", {tube({-38, 22}, 34, 44, 6.6, 6.1, false, Face::texture(knit)),
                         tube({-38, 22}, 32.6, 34, 5.5, 6.6, false, Face::texture(knit)),
                         disc({-38, 22}, 32.6, 0, 5.5, Face::texture(t.add(knitTop(c))))});
}

// ---------------------------------------------------------------------------------------------
// The door wall: the door, the trunk with the clock over it, a wall shelf, the laundry.

// The architrave round the opening (x 6 … 32, up to y −18), three units wide.
Json door(Library& lib) {
  const auto& c = lib.colours;
  // One texel a unit, from y −21 down to the floor. The quad runs from x 35 leftward, so columns 3
  // to 28 are x 32 to 6, the opening cut into the wall. The clearing goes through the last row, as
  // there is no bar at the floor.
  IndexMap trim(32, 65, c("frameW"));
  trim.clearRect(3, 3, 29, 65);
  trim.vline(2, 3, 65, c("frameWd"));
  trim.vline(29, 3, 65, c("frameWd"));
  trim.hline(2, 30, 2, c("frameWd"));
  trim.vline(0, 0, 65, c("frameWd"));
  return object("door", {quad({35, -21, -59.3}, {-32, 0, 0}, {0, 65, 0}, Face::texture(lib.textures.add(trim)))});
}

Json doorLeaf(Library& lib) {
  const IndexMap face = panelled(lib.colours, 26, 62, 2, 2, "wood", "woodD", "woodHi");
  // The leaf fills the opening exactly, 26 by 62. There is a knob on either side of it, near the
  // edge away from the pivot, so that one shows from the far side once the door has turned.
  return object("door-leaf", {quad({32, -18, -59.2}, {-26, 0, 0}, {0, 62, 0}, Face::texture(lib.textures.add(face))),
                              ellipsoids({{{28.6, 11, -58.1}, {0.9, 0.9, 0.9}}, {{28.6, 11, -60.7}, {0.9, 0.9, 0.9}}},
                                         col("brass"))});
}

Json clock(Library& lib) {
  const Vec3 pivot = {-27, -24, -59.0}, axis = {0, 0, 1};
  const Face hands = col("gap");
  // Each hand is a box standing upright over the pivot and reaching 0.8 below it; the hour hand
  // spans y −27.8 to −23.2 round the pivot at −24, so 3.8 lie above. Their front faces lie at z
  // −58.95, −58.8 and −58.7, which keeps the second hand in front wherever they cross, and the
  // brass cap covers the pivot.
  return object("clock", {quad({-20, -31, -59.4}, {-14, 0, 0}, {0, 14, 0},
                               Face::texture(lib.textures.add(clockFace(lib.colours))), Shadow::none),
                          hand({-27, -25.5, -59.1}, {0.9, 4.6, 0.3}, 0, hands, pivot, axis, "hour"),
                          hand({-27, -26.4, -58.95}, {0.7, 6.4, 0.3}, 0, hands, pivot, axis, "minute"),
                          hand({-27, -26.6, -58.8}, {0.3, 6.8, 0.2}, 0, col("bookRed"), pivot, axis, "second"),
                          ellipsoids({{{-27, -24, -58.7}, {0.55, 0.55, 0.3}}}, col("brass"), false, std::nullopt,
                                     Shadow::none)});
}

// The trunk under the clock: x −40 … −14, z −58 … −44, its lid at 28.
Json trunk(Library& lib) {
  const auto& c = lib.colours;
  IndexMap front(26, 16, c("woodD"));
  // Pasted from row 2 down, and the lines follow because the paste would cover the one on row 2.
  // Together they leave a lid edge of two texels above the front.
  front.paste(trunkFront(c), 0, 2);
  front.hline(0, 26, 2, c("woodD"));
  front.hline(0, 26, 0, c("woodHi"));
  return object("trunk", {side({-40, 28, -58}, {-14, 44, -44}, "+z", Face::texture(lib.textures.add(front))),
                          side({-40, 28, -58}, {-14, 28, -44}, "top", col("woodD")),
                          side({-40, 28, -58}, {-40, 44, -44}, "-x", col("wood")),
                          side({-14, 28, -58}, {-14, 44, -44}, "+x", col("wood"))});
}

Json wallShelf(Library& lib) {
  std::vector<Blob> leaves;
  for (int i = 0; i < 6; ++i) {
    const double a = i * 1.1;
    leaves.push_back({{-2 + std::cos(a) * 1.6, -18.5 - (i % 3) * 1.2, -56.5 + std::sin(a) * 1.2}, {1.8, 0.9, 1}, a, 0.4});
  }
  // The box's top is at −14, 0.7 above its centre, and both the row of books and the pot end
  // there. The books are one flat quad; its u runs toward −x so that it reads the right way round
  // from the room.
  return object("wall-shelf", {box({-7, -13.3, -56.6}, {18, 1.4, 6.4}, 0.3, col("woodHi")),
                               quad({-7.4, -23.6, -56}, {-8, 0, 0}, {0, 9.6, 0},
                                    Face::texture(lib.textures.add(bookRow(lib.colours, 16, 20, 9)))),
                               tube({-2, -56.5}, -16.6, -14, 1.6, 1.3, false, col("pot")),
                               ellipsoids(leaves, col("leaf"))});
}

Json laundry(Library& lib) {
  std::vector<Blob> sheets = {{{40, 32.5, -52}, {5, 2.6, 4.4}, 0.3, 0.1}, {{42.5, 31, -50.5}, {3, 2, 2.6}, 1.1, 0.2}};
  std::vector<Blob> shirt = {{{38, 31.6, -50.4}, {3.2, 2, 2.4}, 0.8, -0.2}, {{36.2, 33.5, -48.6}, {2.4, 1.2, 1.4}, 2.1, 0.6}};
  // The second sock hangs over the rim: its centre is about 6.5 from the basket's axis, outside
  // the radius of 5.8, and it reaches from y 33 down to 39.
  std::vector<Blob> socks = {{{43.6, 32.4, -53.6}, {2.2, 1.4, 1.6}, 0.4, 0}, {{45.6, 36, -47.4}, {0.8, 3, 0.9}, 0.3, 0.1}};
  // The basket has no disc for a bottom or a filling; the heap at the rim hides the inside, and
  // the inner wall goes down only 1.5. Taking washing out would show the gap.
  return object("laundry", {tube({41, -52}, 33, 44, 5.8, 5, false, Face::texture(lib.textures.add(wicker(lib.colours, 64, 8)))),
                            tube({41, -52}, 33, 34.5, 5.5, 5.4, true, col("wood")),
                            ellipsoids(sheets, col("sheet")),
                            ellipsoids(shirt, col("quiltB")),
                            ellipsoids(socks, col("bookRed"))});
}

// ---------------------------------------------------------------------------------------------
// The right wall: dresser and mirror by the door, floor lamp, armchair, side table.

// The dresser against the right wall: x 50 … 64, z −56 … −28, its top at 13.4.
Json dresser(Library& lib) {
  const auto& c = lib.colours;
  // The front is 30.6 high, so 31 rows are squeezed very slightly. The drawers are pasted from row
  // 2, which leaves rows 0 and 1 for the top's edge.
  IndexMap front(28, 31, c("woodHi"));
  front.paste(drawers(c, 28, 29, 3), 0, 2);
  front.hline(0, 28, 1, c("wood"));
  return object("dresser", {side({50, 13.4, -56}, {50, 44, -28}, "-x", Face::texture(lib.textures.add(front))),
                            side({50, 13.4, -56}, {64, 13.4, -28}, "top", col("woodHi")),
                            side({50, 13.4, -28}, {64, 44, -28}, "+z", col("wood")),
                            tube({58, -33}, 7.5, 13.4, 1.1, 1.6, false, col("quiltB")),
                            ellipsoids({{{58, 5.8, -33}, {1.5, 1.3, 1.5}}, {{57, 4.6, -32.2}, {1.1, 1, 1.1}}}, col("quiltR"))});
}

Json mirror(Library& lib) {
  const IndexMap glass = framed(lib.colours, mirrorGlass(lib.colours), 2, "brass", "metal");
  // The 22.0 matters: 42 * 22.0 / 24 is 38.5, while whole numbers would give 38. The glass so ends
  // at y 6.5, above the dresser's top at 13.4. u runs toward −z, left to right as seen from the
  // room.
  return object("mirror", {quad({63.3, -32, -31}, {0, 0, -22}, {0, 42 * 22.0 / 24, 0}, Face::texture(lib.textures.add(glass)),
                                Shadow::none)});
}

Json floorLamp() {
  // Built like the desk lamp, with the light at y −15 inside the shade and the bulb, so those cast
  // no shadow. The pole ends at −9.4, a little inside the shade's lower edge at −9, to leave no
  // gap.
  return object("floor-lamp",
                {tube({58.5, -13}, 42.6, 44, 4.6, 5.2, false, col("metalD")),
                 disc({58.5, -13}, 42.6, 0, 4.6, col("metalD")),
                 tube({58.5, -13}, -9.4, 42.6, 0.6, 0.6, false, col("metal"), Shadow::sun),
                 tube({58.5, -13}, -21, -9, 4.6, 7.6, false, shadeFace("floor", "shade", "bookCream"), Shadow::none),
                 tube({58.5, -13}, -21, -9, 4.55, 7.55, true, shadeFace("floor", "shadeD", "sheetD"), Shadow::none),
                 ellipsoids({{{58.5, -14.6, -13}, {1.4, 1.4, 1.4}}}, shadeFace("floor", "sun", "sheet"), false,
                            std::nullopt, Shadow::none)});
}

// The armchair faces into the room toward the door, as its seat looks.
Json armchair() {
  // Local +x is the chair's front; at −160 degrees it points along (−0.94, 0, −0.34). The back, at
  // local x −9, so lands near x 56.9, z 22.7, toward the wall. The origin's y is 0, so the heights
  // below are the room's own.
  const Placement p{{48.4, 0, 19.6}, -160 * kDegree};
  std::vector<Blob> feet;
  for (double fx : {-9.0, 8.5})
    for (double fz : {-10.0, 10.0}) feet.push_back(p.blob({fx, 43, fz}, {1.1, 1.2, 1.1}));
  return object("armchair", {p.box({0, 36, 0}, {22, 12, 24}, 2.5, col("chairFabD")),
                             p.box({2, 28.6, 0}, {18, 4, 16.4}, 1.8, col("chairFab")),
                             p.box({-9, 15, 0}, {6, 30, 24}, 3, col("chairFab")),
                             p.box({0, 23.5, 10.2}, {22, 11, 4.2}, 2, col("chairFab")),
                             p.box({0, 23.5, -10.2}, {22, 11, 4.2}, 2, col("chairFab")),
                             ellipsoids(feet, col("woodD"))});
}

Json sideTable() {
  // The top is a disc closed at its edge by a tube of the same radius 6. The post and foot below
  // share that centre and meet end to end, at 25.4 and 42.5.
  return object("side-table", {disc({54, 40}, 24, 0, 6, col("woodHi")),
                               tube({54, 40}, 24, 25.4, 6, 6, false, col("wood")),
                               tube({54, 40}, 25.4, 42.5, 0.9, 0.9, false, col("wood")),
                               tube({54, 40}, 42.5, 44, 3.4, 3.8, false, col("woodD")),
                               tube({52.5, 42.5}, 20.4, 22.2, 1.2, 1, false, col("mug"))});
}

// ---------------------------------------------------------------------------------------------
// The floor: the rug (x −30 … 26, z 53 … 72, its top at 43.4) and the cat's basket.

Json rugObject(Library& lib) {
  // Raised 0.6 above the floor so that the two do not share a plane.
  return object("rug", {quad({-30, 43.4, 53}, {56, 0, 0}, {0, 0, 19}, Face::texture(lib.textures.add(rug(lib.colours))),
                             Shadow::none)});
}

// Centred at (−40, 72): the rim at 41 between radius 6 and 8, the cushion at 42.5 inside, wide
// enough for the cat curled up on it.
Json catbed(Library& lib) {
  const auto& c = lib.colours;
  auto& t = lib.textures;
  return object("catbed", {tube({-40, 72}, 41, 44, 8, 7.6, false, Face::texture(t.add(wicker(c, 64, 6)))),
                           disc({-40, 72}, 41, 6, 8, col("woodHi")),
                           tube({-40, 72}, 41, 42.5, 6, 6, true, col("wood")),
                           disc({-40, 72}, 42.5, 0, 6, Face::texture(t.add(gingham(c))))});
}

// ---------------------------------------------------------------------------------------------
// The tree just outside, to the right of the window: its crown leans over the window's top.

Json tree() {
  TreeSpec s;
  // The foot is 146 below the room's floor at 44, so the room looks out from high above the ground
  // the tree stands on.
  s.foot = {62, 190, 150};
  s.trunkHeight = 175;
  s.trunkRadius = 5.5;
  s.crown = {40, -44, 156};
  s.crownRadii = {36, 32, 20};
  s.limbs = 5;
  s.leafClusters = 36;
  s.leafSize = 10;
  s.twigLevels = 1;
  s.sway = 0.012;
  s.seed = 17;
  // The tree stands outside, so it takes part in the sun's shadows and not in those of the lamps.
  s.shadow = Shadow::sun;
  return object("tree", growTree(s));
}

}  // namespace

Json buildRoom(Library& lib) {
  // The order here is also the order in which textures are first added, and a texture's number is
  // its place in that list. Moving an object that draws a new texture can rename the files of
  // those after it, even though the room looks the same.
  std::vector<Json> objects;
  objects.push_back(roomShell(lib));
  objects.push_back(window(lib));
  objects.push_back(curtains(lib));
  objects.push_back(picture(lib));
  objects.push_back(bookshelf(lib));
  objects.push_back(plant());
  objects.push_back(desk(lib));
  objects.push_back(deskBooks());
  objects.push_back(papers());
  objects.push_back(mug());
  objects.push_back(deskLamp());
  objects.push_back(chair(lib));
  objects.push_back(bed());
  objects.push_back(bedding(lib));
  objects.push_back(pillow());
  objects.push_back(rugObject(lib));
  objects.push_back(wardrobe(lib));
  objects.push_back(door(lib));
  objects.push_back(doorLeaf(lib));
  objects.push_back(floorPlant());
  objects.push_back(armchair());
  objects.push_back(sideTable());
  objects.push_back(floorLamp());
  objects.push_back(dresser(lib));
  objects.push_back(mirror(lib));
  objects.push_back(wallShelf(lib));
  objects.push_back(clock(lib));
  objects.push_back(laundry(lib));
  // The id is the one that the ceiling light names as its switch. The cord reaches 0.2 into the
  // shade, and no part casts a shadow, since the light hangs inside the bulb and the shade.
  objects.push_back(object("pendant", {disc({0, 40}, -51.8, 0, 2.6, col("metalD"), Shadow::none),
                                       tube({0, 40}, -51.9, -40.8, 0.22, 0.22, false, col("gap"), Shadow::none),
                                       tube({0, 40}, -41, -35, 2.4, 7.4, false, shadeFace("ceiling", "shade", "metal"), Shadow::none),
                                       tube({0, 40}, -41, -35, 2.35, 7.35, true, shadeFace("ceiling", "shadeD", "metalD"), Shadow::none),
                                       ellipsoids({{{0, -36.2, 40}, {1.3, 1.3, 1.3}}}, shadeFace("ceiling", "sun", "sheet"),
                                                  false, std::nullopt, Shadow::none)}));
  objects.push_back(trunk(lib));
  // Centre z, centre y and width. Along the wall they cover z −9 to 13, 18.5 to 31.5 and 36.5 to
  // 55.5, so about five units stay free between frames; a wider picture eats into that.
  objects.push_back(framedPicture("picture-meadow", lib, meadow(lib.colours), 2, -22, 22, "woodD", "wood"));
  objects.push_back(framedPicture("picture-portrait", lib, lib.pixelArt("portrait"), 25, -24, 13, "metalD", "brass"));
  objects.push_back(framedPicture("picture-sunset", lib, sunset(lib.colours), 46, -21, 19, "wood", "woodHi"));
  objects.push_back(pouf(lib));
  objects.push_back(tree());
  objects.push_back(catbed(lib));

  Json room = {{"id", "nook"}, {"name", "Nook room"}, {"facing", 180}, {"camera", camera()}, {"lights", lights()},
               {"seats", seats()}, {"switches", switches()}, {"focus", focus()}, {"shade", shade()}};
  // Moved in, so that the parts of the whole room are not copied once more; the vector must not be
  // used after this.
  room["objects"] = std::move(objects);
  room["scripts"] = Json::array();
  return room;
}

}  // namespace nook::content
