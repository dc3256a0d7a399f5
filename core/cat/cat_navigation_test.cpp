#include "cat/cat_navigation.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "base/error.hpp"
#include "cat/cat_map.hpp"
#include "cat/cat_test_support.hpp"

namespace nook {
namespace {

using test::shippedCat;
using Type = RouteStep::Type;

NavSnapshot at(const std::string& place) {
  const CatPlace& p = placeByName(shippedCat(), place);
  return {p.surface, p.pos, p.heading};
}

void expectPoints(const std::vector<Vec2>& got, const std::vector<Vec2>& want, double tol = 0.01) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i][0], want[i][0], tol) << "point " << i;
    EXPECT_NEAR(got[i][1], want[i][1], tol) << "point " << i;
  }
}

std::vector<Vec2> legEnds(const Route& r, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  std::vector<Vec2> out;
  for (std::size_t i = from; i < std::min(to, r.size()); ++i)
    if (r[i].type == Type::walk) out.push_back(r[i].to);
  return out;
}

TEST(CatNavigation, SurfaceRoutesTakeTheFewestJumps) {
  const auto& d = shippedCat();
  using V = std::vector<std::string>;
  EXPECT_EQ(surfaceRoute(d, "floor", "sill"), (V{"floor", "desk", "sill"}));
  EXPECT_EQ(surfaceRoute(d, "sill", "bed"), (V{"sill", "desk", "floor", "bed"}));
  EXPECT_EQ(surfaceRoute(d, "bed", "bed"), (V{"bed"}));
  EXPECT_EQ(surfaceRoute(d, "floor", "roof"), (V{"floor"}));
}

TEST(CatNavigation, FloorRoutesLeaveTheBackStripAndGoRoundTheBasket) {
  const auto& d = shippedCat();
  // Out of the basket (inside the circle, so straight), past the detour to the rug.
  expectPoints(floorRoute(d, {-42.9, 71.85}, {-10, 62}), {{-42.9, 64}, {-27, 59}, {-10, 62}});
  // Across the front of the basket: an arc of five steps, then the detour.
  expectPoints(floorRoute(d, {-52, 64}, {-28, 64}),
               {{-49.98, 65.34}, {-46.18, 61.71}, {-41.18, 60.06}, {-35.96, 60.70}, {-31.51, 63.51},
                {-27, 59}, {-28, 64}});
  expectPoints(floorRoute(d, {-5, 80}, {10, 60}), {{-5, 64}, {10, 60}});
  expectPoints(floorRoute(d, {-2, 57}, {10, 75}), {{10, 64}, {10, 75}});
  // Arcs always pass in front of the basket, never behind it.
  for (const Vec2& p : basketArc(d, {-52, 70}, {-28, 70})) EXPECT_LE(p[1], 72 + 1e-9);
}

TEST(CatNavigation, PlansToPlacesWalkTurnAndJump) {
  const auto& d = shippedCat();
  NavSnapshot s = at("catbed");
  Route r = planToPlace(d, s, "rug");
  ASSERT_EQ(r.size(), 4u);
  expectPoints(legEnds(r), {{-42.9, 64}, {-27, 59}, {-10, 62}});
  EXPECT_EQ(r[3].type, Type::face);
  EXPECT_EQ(r[3].heading, 0);
  EXPECT_EQ(s.pos, placeByName(d, "rug").pos);

  // Into the basket the cat stops short of its rim, on the line it came in along, and turns to
  // face where it will lie before stepping over.
  s = at("rug");
  r = planToPlace(d, s, "catbed");
  const Basket& b = d.places.CATBED;
  std::size_t last = r.size() - 1;
  while (r[last].type != Type::walk) --last;
  ASSERT_GE(last, 2u);
  const Vec2 stop = r[last - 2].to, in = r[last].to;
  EXPECT_EQ(r[last - 1].type, Type::face);
  EXPECT_NEAR(std::hypot(stop[0] - b.x, stop[1] - b.z), b.outer + 2.5, 1e-9);
  EXPECT_NEAR(r[last - 1].heading, std::atan2(in[1] - stop[1], in[0] - stop[0]), 1e-12);
  EXPECT_NEAR(stop[0], in[0], 1e-9);  // in along the way round the basket's front

  // From the front of the floor to the sill: through the back strip to the desk link, up, along
  // the desk, up again, and a last turn.
  s = at("front");
  r = planToPlace(d, s, "sill");
  std::size_t jump1 = 0;
  while (r[jump1].type != Type::jump) ++jump1;
  const auto floorLegs = legEnds(r, 0, jump1);
  ASSERT_GE(floorLegs.size(), 2u);
  expectPoints({floorLegs.end() - 2, floorLegs.end()}, {{-5, 64}, {-5, 76}});
  EXPECT_EQ(r[jump1 - 1].type, Type::face);
  EXPECT_NEAR(degrees(r[jump1 - 1].heading), 95.71, 0.01);
  EXPECT_EQ(r[jump1].jump.surface, "desk");
  EXPECT_EQ(r[jump1].jump.to, (Vec3{-6, 22, 86}));
  EXPECT_EQ(r[jump1].jump.prep, 0.6);
  ASSERT_EQ(r.size(), jump1 + 6);
  EXPECT_EQ(r[jump1 + 1].type, Type::walk);
  expectPoints({r[jump1 + 1].to}, {{-8, 90}});
  EXPECT_EQ(r[jump1 + 2].type, Type::face);
  EXPECT_NEAR(degrees(r[jump1 + 2].heading), 90, 1e-9);
  EXPECT_EQ(r[jump1 + 3].type, Type::jump);
  EXPECT_EQ(r[jump1 + 3].jump.final, FinalStance::sit);
  EXPECT_EQ(r[jump1 + 3].jump.edge, 5);
  // Along the sill, clear of the window, and a last turn.
  EXPECT_EQ(r[jump1 + 4].type, Type::walk);
  expectPoints({r[jump1 + 4].to}, {{-10, 98.5}});
  EXPECT_EQ(r[jump1 + 5].type, Type::face);
  EXPECT_EQ(s.surface, "sill");

  // Down from the sill to the bed: desk, floor, bed, each jump preceded by a turn to its link.
  r = planToPlace(d, s, "bed");
  std::vector<std::string> landed;
  for (std::size_t i = 0; i < r.size(); ++i)
    if (r[i].type == Type::jump) {
      landed.push_back(r[i].jump.surface);
      ASSERT_GT(i, 0u);
      EXPECT_EQ(r[i - 1].type, Type::face);
    }
  EXPECT_EQ(landed, (std::vector<std::string>{"desk", "floor", "bed"}));
  EXPECT_EQ(s.surface, "bed");
  EXPECT_NEAR(s.heading, -kPi / 2, 1e-12);

  // An unreachable surface walks on the current one; a missing place stops the plan.
  s = at("front");
  r = planRoute(d, s, "roof", {10, 0, 60}, std::nullopt);
  ASSERT_EQ(r.size(), 1u);
  expectPoints({r[0].to}, {{10, 60}});
  EXPECT_THROW(planToPlace(d, s, "attic"), Error);
  EXPECT_TRUE(walkLegs(d, at("front"), {-2.1, 43.4, 67.1}).empty());
}

TEST(CatNavigation, ExplorePointsStayInTheBandAndClearOfTheBasket) {
  const auto& d = shippedCat();
  RandomSource random;
  random.seed(7);
  for (int i = 0; i < 500; ++i) {
    const Vec3 p = explorePoint(d, random);
    EXPECT_GE(p[2], 55);
    EXPECT_LE(p[2], 69);
    const double w = 0.8 * p[2] - 8;
    EXPECT_GE(p[0], -w);
    EXPECT_LE(p[0], std::min(w, 18.0));
    EXPECT_GT(std::hypot(p[0] - d.places.CATBED_AVOID.x, p[2] - d.places.CATBED_AVOID.z), d.places.CATBED_AVOID.r);
    EXPECT_EQ(p[1], groundHeight(d, "floor", p[0], p[2]));
  }
  // With the whole band inside the basket's circle every draw misses: the front place.
  CatDescription blocked = d;
  blocked.places.CATBED_AVOID = {0, 62, 100};
  EXPECT_EQ(explorePoint(blocked, random), placeByName(d, "front").pos);
}

}  // namespace
}  // namespace nook
