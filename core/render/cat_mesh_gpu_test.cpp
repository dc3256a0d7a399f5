// The cat drawn headless in a small room: every pixel is a colour of the table, the body takes
// its palette colours, open eyes show iris and pupil and shine in the dark, a hidden cat leaves
// nothing behind, and its blob darkens the floor under it.
#include "render/cat_mesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "cat/cat_test_support.hpp"
#include "render/gpu_test_suite.hpp"
#include "render/scene.hpp"

namespace nook {
namespace {

enum : int { kWall, kFloor, kWhite, kGrey, kDark, kPink, kLeaf, kGap, kMouth, kGlow };

Palette catPalette(double ambient) {
  Palette p;
  p.bases = {{"wall", "#808080", false, false},   {"floor", "#a07040", false, false},
             {"catWhite", "#f0ece4", false, false}, {"catGrey", "#9c9ca8", false, false},
             {"catDark", "#4c4c58", false, false},  {"catPink", "#e89c9c", false, false},
             {"leaf", "#5ea444", false, false},     {"gap", "#2e1c14", false, false},
             {"curtainD", "#782630", false, false}, {"catEye", "#f4f090", true, false}};
  for (std::size_t i = 0; i < p.bases.size(); ++i) p.index.emplace(p.bases[i].name, i);
  for (auto& t : p.times) {
    t.ambient = ambient;
    t.outdoor = {1, 1, 1};
    t.tints = {Vec3{0.25, 0.25, 0.25}, Vec3{0.5, 0.5, 0.5}, Vec3{0.75, 0.75, 0.75}, Vec3{1, 1, 1}};
  }
  p.lighting = {2.7, 42, 0.35, 0.2, 10, 0.05};
  p.defaultTime = DayStage::day;
  return p;
}

struct CatRoom {
  Palette palette;
  RoomDescription room;
  std::map<std::string, Image> textures;
  std::unique_ptr<Scene> scene;
  CatModel model;

  explicit CatRoom(double ambient) : palette(catPalette(ambient)) {
    // A back wall and a floor at y 10 (content frame, y down).
    const std::string text = R"({"id":"test","name":"Test","facing":180,
      "camera":{"fov":77.31961650818019,"center":[80,72]},"lights":{},"objects":[{"id":"room","parts":[
      {"shape":"quad","origin":[-80,-80,60],"u":[160,0,0],"v":[0,90,0],"face":{"layers":[{"color":"wall"}]}},
      {"shape":"quad","origin":[-80,10,0],"u":[160,0,0],"v":[0,0,60],"face":{"layers":[{"color":"floor"}]}}]}]})";
    room = schema::validate(roomDescriptionSchema(palette.lighting), parseJson(text));
    scene = std::make_unique<Scene>(ImageSize{160, 144}, room, palette, textures, true);
    scene->setOptics(room.camera.fov, false);
    scene->setView(Pose{{0, 0}, 0, 0, 0});
    scene->setEnv(Environment{DayStage::day, {}, std::nullopt});
  }
  // A seated cat facing the viewer, its head at about eye height.
  void sit(double eyeOpen, double depth = 22) {
    BodyInput in;
    in.pos = {0, 10, depth};
    in.heading = -kPi / 2;
    in.params = test::shippedCat().pose(CatPose::SIT);
    in.params[param::eyeOpen] = eyeOpen;
    const auto rest = std::array<Vec3, 4>{Vec3{2.5, 0, 0.95}, Vec3{2.5, 0, -0.95}, Vec3{0.4, 0, 1.75}, Vec3{0.4, 0, -1.75}};
    in.feet = rest;
    buildBody(test::shippedCat().tuning, in, model);
    model.ground = 10;
  }
  // Palette index of every pixel; fails on a colour the table lacks.
  std::map<int, int> counts(const Image& image) const {
    const auto table = buildColourTable(palette, DayStage::day, {}, 1);
    std::map<std::array<int, 3>, int> colours;
    const int n = int(palette.bases.size());
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < n; ++i) colours[{table[(k * n + i) * 4], table[(k * n + i) * 4 + 1], table[(k * n + i) * 4 + 2]}] = i;
    std::map<int, int> out;
    for (std::size_t p = 0; p < image.rgba.size(); p += 4) {
      auto it = colours.find({image.rgba[p], image.rgba[p + 1], image.rgba[p + 2]});
      EXPECT_NE(it, colours.end()) << "pixel " << p / 4 << " is not a colour of the table";
      if (it != colours.end()) ++out[it->second];
    }
    return out;
  }
  std::map<int, int> draw(bool withCat = true) {
    scene->setCat(withCat ? &model : nullptr, withCat ? &test::shippedCat().tuning.SHADOW : nullptr);
    scene->render();
    return counts(scene->readScreen());
  }
};

class CatGpu : public GpuTestSuite {};

TEST_F(CatGpu, TheBodyInItsColoursWithOpenOrClosedEyes) {
  CatRoom room(1.6);
  room.sit(1);
  auto open = room.draw();
  EXPECT_GT(open[kWhite], 100);
  EXPECT_GT(open[kGrey], 100);
  EXPECT_GT(open[kPink], 0);  // the nose and the inner ears
  EXPECT_GT(open[kLeaf], 0);
  EXPECT_GT(open[kGap], 0);
  EXPECT_EQ(open[kGlow], 0);  // lit well: no shine
  room.sit(0);
  auto shut = room.draw();
  EXPECT_EQ(shut[kLeaf], 0);
  EXPECT_EQ(shut[kGap], 0);
  EXPECT_GT(shut[kDark], 0);  // the closed lids
  auto hidden = room.draw(false);
  for (int part : {kWhite, kGrey, kDark, kPink, kLeaf, kGap, kGlow}) EXPECT_EQ(hidden[part], 0) << part;
}

TEST_F(CatGpu, OpenEyesShineInTheDarkAndClosedOnesNever) {
  CatRoom room(0.4);
  room.sit(1);
  EXPECT_GT(room.draw()[kGlow], 0);
  room.sit(0);
  EXPECT_EQ(room.draw()[kGlow], 0);
}

// The body's ellipsoids take coarser spheres the smaller they show; the head and muzzle, which
// carry the painted eyes, nose and mouth, always the finest.
TEST_F(CatGpu, AFartherCatTakesFewerTrianglesAndKeepsItsFace) {
  CatRoom room(1.6);
  room.sit(1);
  room.draw();
  const std::size_t near = room.scene->catMesh().triangles();
  room.sit(1, 55);
  auto far = room.draw();
  const std::size_t farther = room.scene->catMesh().triangles();
  const std::size_t finest = CatMesh::unitSphere(24, 16).triangleCount();
  EXPECT_LT(farther, near * 3 / 4);
  EXPECT_GE(farther, 2 * finest);
  EXPECT_LT(near, 27 * finest);
  EXPECT_GT(far[kLeaf], 0);
  EXPECT_GT(far[kGap], 0);
  EXPECT_GT(far[kWhite] + far[kGrey], 20);
}

// Seen from outside, an ellipsoid's far half hides behind its near half; from inside one (the
// viewer's head in the cat's chest) only its far half is there to see, and it must still show.
TEST_F(CatGpu, FromInsideAPartThePartFillsTheView) {
  CatRoom room(1.6);
  room.sit(1);
  const auto chest = std::find_if(room.model.prims.begin(), room.model.prims.end(),
                                  [](const CatPrim& p) { return !p.triangle && p.part == CatPart::chest; });
  ASSERT_NE(chest, room.model.prims.end());
  room.scene->setView(Pose{{chest->c[0], chest->c[2]}, chest->c[1], 0, 0});
  auto inside = room.draw();
  EXPECT_EQ(inside[kWall] + inside[kFloor], 0);
  EXPECT_EQ(inside[kWhite] + inside[kGrey], 160 * 144);
}

TEST_F(CatGpu, TheBlobDarkensTheFloorUnderTheCat) {
  CatRoom room(1.6);
  room.sit(1);
  room.scene->setCat(nullptr, nullptr);
  room.scene->render();
  const Image bare = room.scene->readScreen();
  room.scene->setCat(&room.model, &test::shippedCat().tuning.SHADOW);
  room.scene->render();
  const Image shaded = room.scene->readScreen();
  // Floor pixels that changed without the cat covering them: the blob, one level darker.
  int darker = 0;
  const auto table = buildColourTable(room.palette, DayStage::day, {}, 1);
  const int n = int(room.palette.bases.size());
  auto levelOfFloor = [&](const Image& im, std::size_t p) {
    for (int k = 0; k < 4; ++k) {
      const auto* c = &table[(k * n + kFloor) * 4];
      if (im.rgba[p] == c[0] && im.rgba[p + 1] == c[1] && im.rgba[p + 2] == c[2]) return k;
    }
    return -1;
  };
  for (std::size_t p = 0; p < bare.rgba.size(); p += 4) {
    const int a = levelOfFloor(bare, p), b = levelOfFloor(shaded, p);
    if (a >= 0 && b >= 0 && b < a) ++darker;
    if (a >= 0 && b > a) ADD_FAILURE() << "the blob brightened pixel " << p / 4;
  }
  EXPECT_GT(darker, 20);
}

}  // namespace
}  // namespace nook
