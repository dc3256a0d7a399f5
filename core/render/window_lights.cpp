#include "render/window_lights.hpp"

#include <cmath>

namespace nook {

namespace {

// A float hash of a float: the same steps in float as the pictures were first drawn with.
float hash1(float x) {
  const float s = float(std::sin(double(x))) * 43758.5453f;
  return s - std::floor(s);
}

bool lit(int id, float clock, float share) {
  const float f = float(id);
  const float period = 30.0f + 90.0f * hash1(f * 1.7f);
  const float slot = std::floor((clock + hash1(f * 3.1f) * period) / period);
  return hash1(f * 7.3f + slot * 13.1f) < share;
}

}  // namespace

WindowLights windowLights(float clockMinutes, float share) {
  WindowLights words{};
  for (int id = 1; id < 256; ++id)
    if (lit(id, clockMinutes, share)) words[std::size_t(id / 16)] += float(1 << (id % 16));
  return words;
}

}  // namespace nook
