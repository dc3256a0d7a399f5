// The shared random source: the platform's draws until seeded, Mulberry32 after.
#include "base/random.hpp"

#include <gtest/gtest.h>

namespace nook {
namespace {

TEST(RandomSource, SeededDrawsRepeatMulberry32) {
  struct Case {
    double seed;
    double first, second, third;
  };
  // Values of the generator with 32-bit wrap-around and unsigned shifts throughout.
  const Case cases[] = {
      {42, 0.6011037519201636, 0.44829055899754167, 0.8524657934904099},
      {0, 0.26642920868471265, 0.0003297457005828619, 0.2232720274478197},
      {4294967295, 0.8964226141106337, 0.189478256739676, 0.7156526781618595},
      {-1, 0.8964226141106337, 0.189478256739676, 0.7156526781618595},   // −1 is 2^32 − 1 as 32 bits
      {4294967338, 0.6011037519201636, 0.44829055899754167, 0.8524657934904099},  // 2^32 + 42
      {42.9, 0.6011037519201636, 0.44829055899754167, 0.8524657934904099},
      {std::nan(""), 0.26642920868471265, 0.0003297457005828619, 0.2232720274478197},
  };
  for (const Case& c : cases) {
    RandomSource r;
    EXPECT_FALSE(r.seeded());
    r.seed(c.seed);
    EXPECT_TRUE(r.seeded());
    EXPECT_EQ(r.next(), c.first) << c.seed;
    EXPECT_EQ(r.next(), c.second) << c.seed;
    EXPECT_EQ(r.next(), c.third) << c.seed;
  }
}

TEST(RandomSource, DrawsStayInTheUnitInterval) {
  for (bool seeded : {false, true}) {
    RandomSource r;
    if (seeded) r.seed(7);
    double least = 1, greatest = 0;
    for (int i = 0; i < 100000; ++i) {
      const double x = r.next();
      ASSERT_TRUE(x >= 0 && x < 1);
      least = std::min(least, x), greatest = std::max(greatest, x);
      const double u = r.uniform(-2, 3);
      ASSERT_TRUE(u >= -2 && u < 3);
      ASSERT_LT(r.pick(5), 5u);
    }
    EXPECT_LT(least, 0.001);
    EXPECT_GT(greatest, 0.999);
  }
}

TEST(RandomSource, SharedSourceIsOne) {
  sharedRandom().seed(42);
  EXPECT_EQ(sharedRandom().next(), 0.6011037519201636);
  EXPECT_EQ(&sharedRandom(), &sharedRandom());
}

}  // namespace
}  // namespace nook
