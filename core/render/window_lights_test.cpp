// Which windows are lit: none at a share of nothing, all at a share of everything, each word a
// whole number of 16 bits, and the windows turn now and then, not every minute.
#include "render/window_lights.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace nook {
namespace {

TEST(WindowLights, ShareBoundsAndWholeWords) {
  const WindowLights none = windowLights(600, 0), all = windowLights(600, 1.01f);
  for (std::size_t w = 0; w < 16; ++w) {
    EXPECT_EQ(none[w], 0) << w;
    EXPECT_EQ(all[w], w == 0 ? 65534 : 65535) << w;  // window 0 is no window
  }
  int changes = 0;
  for (int minute = 0; minute < 600; ++minute) {
    const WindowLights now = windowLights(float(minute), 0.5f), next = windowLights(float(minute + 1), 0.5f);
    for (float word : now) EXPECT_EQ(word, std::floor(word));
    changes += now != next;
  }
  // 255 windows of periods from 30 to 120 minutes: some turn most minutes, yet not all minutes.
  EXPECT_GT(changes, 100);
  EXPECT_LT(changes, 600);
}

}  // namespace
}  // namespace nook
