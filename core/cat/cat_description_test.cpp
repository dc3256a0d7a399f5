#include <gtest/gtest.h>

#include "cat/cat_map.hpp"
#include "cat/cat_test_support.hpp"

namespace nook {
namespace {

using test::shippedCat;
using test::shippedCatJson;

schema::Result<CatDescription> checkCat(const Json& j) { return schema::check(catDescriptionSchema(), j); }

TEST(CatDescription, ShippedFileLoadsAndReadsBackTheSame) {
  const auto r = checkCat(shippedCatJson());
  ASSERT_TRUE(r.ok()) << schema::issuesText(r.issues);
  const auto& d = *r.value;
  EXPECT_EQ(d.pose(CatPose::CURL)[param::curl], 1.5);
  EXPECT_EQ(d.pose(CatPose::KNEAD)[param::breathRate], 0.45);
  EXPECT_EQ(d.tuning.SMOOTH[param::breathRate], 1.2);
  EXPECT_EQ(d.tuning.CAT.tailSegments, 9);
  EXPECT_EQ(d.tuning.PLANTED_POSES.size(), 6u);
  EXPECT_TRUE(d.yawn.has[param::mouth] && !d.yawn.has[param::spine]);
  EXPECT_EQ(d.places.PLACES.size(), 15u);
  EXPECT_EQ(d.jumps.FINAL.sit.feet[leg::hr], (Pair{0.4, -1.75}));
  EXPECT_EQ(catDescriptionSchema().write(d), shippedCatJson());
}

TEST(CatDescription, StrictRecordsAndLooseObjects) {
  struct Case {
    const char* what;
    std::function<void(Json&)> edit;
    bool loads;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"an extra key in tuning", [](Json& j) { j["tuning"]["EXTRA"] = 1; }, true, ""},
      {"a pose lacking breathRate", [](Json& j) { j["poses"]["SIT"].erase("breathRate"); }, false,
       "[\"poses\",\"SIT\",\"breathRate\"]"},
      {"a pose with an unknown parameter", [](Json& j) { j["poses"]["SIT"]["tailFluff"] = 1; }, false,
       "[\"poses\",\"SIT\",\"tailFluff\"]"},
      {"an unknown pose", [](Json& j) { j["poses"]["ROLL"] = j["poses"]["SIT"]; }, false, "[\"poses\",\"ROLL\"]"},
      {"a yawn naming blink", [](Json& j) { j["yawn"]["blink"] = 1; }, false, "[\"yawn\",\"blink\"]"},
      {"SOFT_IK of 1", [](Json& j) { j["tuning"]["SOFT_IK"] = 1; }, false, "[\"tuning\",\"SOFT_IK\"]"},
      {"one tail segment", [](Json& j) { j["tuning"]["CAT"]["tailSegments"] = 1; }, false,
       "[\"tuning\",\"CAT\",\"tailSegments\"]"},
      {"a link ending in a stance it lacks", [](Json& j) { j["places"]["LINKS"][0]["final"] = "lie"; }, false,
       "[\"places\",\"LINKS\",0,\"final\"]"},
  };
  for (const auto& c : cases) {
    Json j = shippedCatJson();
    c.edit(j);
    const auto r = checkCat(j);
    EXPECT_EQ(r.ok(), c.loads) << c.what;
    if (!c.loads) {
      ASSERT_FALSE(r.issues.empty()) << c.what;
      EXPECT_EQ(schema::issuesToJson(r.issues)[0]["path"].dump(), c.path) << c.what;
    }
  }
}

TEST(CatDescription, CrossCheckNamesMissingPlacesThenEveryUnheightedSurface) {
  Json j = shippedCatJson();
  j["places"]["PLACES"].erase("hideFootDoor");
  j["places"]["PLACES"].erase("books");
  j["places"]["PLACES"]["shelfSpot"] = {{"surface", "shelf"}, {"pos", {0, 30, 90}}, {"heading", 0}};
  j["places"]["LINKS"].push_back(
      {{"from", "desk"}, {"to", "shelf"}, {"start", {0, 22, 90}}, {"end", {0, 30, 95}}, {"edge", 1}, {"final", "sit"}});
  const auto r = checkCat(j);
  ASSERT_EQ(r.issues.size(), 1u);
  EXPECT_EQ(r.issues[0].message, "cat config is missing books, hideFootDoor, the height of shelf, the height of shelf");

  j["places"]["SURFACE_Y"]["shelf"] = 30;
  j["places"]["PLACES"]["hideFootDoor"] = shippedCatJson()["places"]["PLACES"]["hideFootDoor"];
  j["places"]["PLACES"]["books"] = shippedCatJson()["places"]["PLACES"]["books"];
  const auto ok = checkCat(j);
  ASSERT_TRUE(ok.ok()) << schema::issuesText(ok.issues);
  EXPECT_EQ(groundHeight(*ok.value, "shelf", -100, 300), 30);
}

TEST(CatMapQueries, BasketRugFloorAndFaults) {
  const auto& d = shippedCat();
  struct Case {
    double x, z, ground, feet;
  };
  // Basket centre (−40, 72): cushion within 8, feet on the rim from 6 to 8; the rug; bare floor.
  for (const auto& c : std::vector<Case>{{-40, 72, 42.5, 42.5}, {-33, 72, 42.5, 41}, {-35, 72, 42.5, 42.5},
                                         {-40, 81, 44, 44}, {-10, 62, 43.4, 43.4}, {-31, 62, 44, 44}, {30, 60, 44, 44}}) {
    EXPECT_EQ(groundHeight(d, "floor", c.x, c.z), c.ground) << c.x << ", " << c.z;
    EXPECT_EQ(footGroundHeight(d, "floor", c.x, c.z), c.feet) << c.x << ", " << c.z;
  }
  // A paw stands on the highest ground under its sole, which reaches past its foot point toward
  // its toes: just off the rug facing onto it, on the floor beside the basket facing its rim.
  struct PawCase {
    double x, z, heading, ground;
  };
  for (const auto& c : std::vector<PawCase>{{-30.5, 62, 0, 43.4}, {-30.5, 62, kPi, 44}, {-30.3, 62, kPi / 2, 43.4},
                                            {-40, 80.5, -kPi / 2, 41}, {-40, 80.5, kPi / 2, 44}, {-40, 72, 0, 42.5}})
    EXPECT_EQ(pawGroundHeight(d, "floor", c.x, c.z, c.heading), c.ground) << c.x << ", " << c.z << " facing " << c.heading;
  EXPECT_EQ(groundHeight(d, "desk", 0, 0), 22);
  EXPECT_EQ(footGroundHeight(d, "bed", -40, 72), 23);  // the rim is the floor's only
  EXPECT_EQ(placeByName(d, "sill").pos, (Vec3{-10, 16, 98.5}));
  auto message = [](auto&& f) {
    try {
      f();
    } catch (const Error& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(message([&] { groundHeight(d, "shelf", 0, 0); }), "cat surface shelf is missing");
  EXPECT_EQ(message([&] { footGroundHeight(d, "shelf", 0, 0); }), "cat surface shelf is missing");
  EXPECT_EQ(message([&] { placeByName(d, "attic"); }), "cat place attic is missing");
}

}  // namespace
}  // namespace nook
