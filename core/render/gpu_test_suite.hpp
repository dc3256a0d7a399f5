#pragma once
// For GoogleTest suites that draw: one headless GL context, made before a suite's first test
// and ended after its last, and the dither order the pictures are read back with.
#include <gtest/gtest.h>

#include <memory>

#include "render/headless_gl.hpp"

namespace nook {

// The 4 × 4 order the palette and sky passes dither by, as the tests read pictures back.
inline constexpr int kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

class GpuTestSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gl_ = std::make_unique<HeadlessGl>(); }
  static void TearDownTestSuite() { gl_.reset(); }

 private:
  static inline std::unique_ptr<HeadlessGl> gl_;
};

}  // namespace nook
