// What a frame may skip: boxes beyond the view volume, the world outside an opening that is off
// screen or that it does not reach, and nothing at all where a bound cannot be had.
#include "render/view_culling.hpp"

#include <gtest/gtest.h>

namespace nook {
namespace {

// A camera at the origin looking down −z with a 90° view, onto a 100 × 100 image.
const Mat4 kView = frustum(-1, 1, -1, 1, 1, 1000);
const ImageSize kImage{100, 100};

TEST(ViewCulling, BoxesBeyondOnePlaneAreOutside) {
  struct Case {
    const char* what;
    Vec3 lo, hi;
    bool outside;
  };
  for (const auto& c : std::initializer_list<Case>{
           {"ahead", {-1, -1, -11}, {1, 1, -9}, false},
           {"behind", {-1, -1, 5}, {1, 1, 9}, true},
           {"beyond the far plane", {-1, -1, -1200}, {1, 1, -1100}, true},
           {"to the left", {-30, -1, -11}, {-20, 1, -9}, true},
           {"above", {-1, 20, -11}, {1, 30, -9}, true},
           {"across the left edge", {-30, -1, -11}, {0, 1, -9}, false},
           {"round the camera", {-5, -5, -5}, {5, 5, 5}, false},
       })
    EXPECT_EQ(outsideView(kView, c.lo, c.hi), c.outside) << c.what;
}

TEST(ViewCulling, ProjectedRectsAreWidenedClampedAndNoneBehindTheCamera) {
  const Vec3 square[] = {{-5, -5, -10}, {5, -5, -10}, {5, 5, -10}, {-5, 5, -10}};  // the middle half
  EXPECT_EQ(projectedRect(kView, square, 4, kImage), (PixelRect{24, 24, 76, 76}));
  const Vec3 wide[] = {{-50, -5, -10}, {50, 5, -10}};
  EXPECT_EQ(projectedRect(kView, wide, 2, kImage), (PixelRect{0, 24, 100, 76}));
  const Vec3 crossing[] = {{-5, -5, -10}, {5, 5, 3}};
  EXPECT_FALSE(projectedRect(kView, crossing, 2, kImage));
}

TEST(ViewCulling, TheWorldIsClippedToTheOpeningsOnScreen) {
  using Bounds = ViewCulling::Bounds;
  const Bounds room{{-1, -1, -11}, {1, 1, -9}, false, 0};
  const Bounds farLeft{{-15, -1, -21}, {-12, 1, -19}, true, 0};  // on screen, not behind the opening
  const Bounds behind{{-2, -2, -31}, {2, 2, -29}, true, 0};      // through the opening
  const std::array<Vec3, 4> ahead{{{-5, -5, -10}, {5, -5, -10}, {5, 5, -10}, {-5, 5, -10}}};

  ViewCulling culling({room, farLeft, behind}, {}, {ahead});
  culling.begin(kView, kImage, 0);
  ASSERT_TRUE(culling.worldClip());
  EXPECT_EQ(*culling.worldClip(), (PixelRect{24, 24, 76, 76}));
  EXPECT_TRUE(culling.draws(0, identity()));
  EXPECT_FALSE(culling.draws(1, identity()));
  EXPECT_TRUE(culling.draws(2, identity()));

  // Turned away from the opening: the world is not drawn at all, the room still is.
  const Mat4 turned = rotation({0, 1, 0}, kPi);
  culling.begin(kView * turned, kImage, 0);
  ASSERT_TRUE(culling.worldClip());
  EXPECT_TRUE(culling.worldClip()->empty());
  EXPECT_FALSE(culling.draws(2, identity()));

  // An opening reaching behind the camera is cut at the near plane: what is ahead still bounds
  // it (here its upper half, from the image's middle row up).
  ViewCulling open({room, farLeft}, {}, {{{{-5, -5, -10}, {5, -5, -10}, {5, 5, 2}, {-5, 5, 2}}}});
  open.begin(kView, kImage, 0);
  ASSERT_TRUE(open.worldClip());
  EXPECT_EQ(open.worldClip()->y0, 24);
  EXPECT_EQ(open.worldClip()->y1, 100);

  // A room without openings does not clip its world.
  ViewCulling closed({}, {room, farLeft}, {});
  closed.begin(kView, kImage, 0);
  EXPECT_FALSE(closed.worldClip());
  EXPECT_TRUE(closed.drawsPart(1, identity())) << "parts are asked like batches";
}

TEST(ViewCulling, SwayingBoxesGrowWithTheWind) {
  const ViewCulling::Bounds nearEdge{{-14, -1, -11}, {-12, 1, -9}, false, 1};  // 1 unit of reach per unit of wind
  ViewCulling culling({nearEdge}, {}, {});
  culling.begin(kView, kImage, 0);
  EXPECT_FALSE(culling.draws(0, identity()));
  culling.begin(kView, kImage, 3);
  EXPECT_TRUE(culling.draws(0, identity()));
}

}  // namespace
}  // namespace nook
