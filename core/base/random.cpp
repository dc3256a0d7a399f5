#include "base/random.hpp"

#include <cmath>

namespace nook {

RandomSource::RandomSource() : platform_(std::random_device{}()) {}

double RandomSource::next() {
  if (!seeded_) return static_cast<double>(platform_() >> 11) * 0x1.0p-53;
  state_ += 1831565813u;
  std::uint32_t r = (state_ ^ (state_ >> 15)) * (state_ | 1u);
  r = (r + (r ^ (r >> 7)) * (r | 61u)) ^ r;
  return static_cast<double>(r ^ (r >> 14)) / 4294967296.0;
}

void RandomSource::seed(double seed) {
  double whole = std::isfinite(seed) ? std::fmod(std::trunc(seed), 4294967296.0) : 0;
  if (whole < 0) whole += 4294967296.0;
  state_ = static_cast<std::uint32_t>(whole);
  seeded_ = true;
}

std::size_t RandomSource::pick(std::size_t count) {
  const auto i = static_cast<std::size_t>(std::floor(next() * static_cast<double>(count)));
  return i < count ? i : 0;
}

RandomSource& sharedRandom() {
  static RandomSource source;
  return source;
}

}  // namespace nook
