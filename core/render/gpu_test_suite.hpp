#pragma once
// For GoogleTest suites that draw: one headless GL context, made before a suite's first test
// and ended after its last.
#include <gtest/gtest.h>

#include <memory>

#include "render/headless_gl.hpp"

namespace nook {

class GpuTestSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gl_ = std::make_unique<HeadlessGl>(); }
  static void TearDownTestSuite() { gl_.reset(); }

 private:
  static inline std::unique_ptr<HeadlessGl> gl_;
};

}  // namespace nook
