#pragma once
// The shared random source: uniform numbers in [0, 1) for the cat, the falling leaves and the
// rain and snow. It draws from the platform's ordinary generator until it is seeded; from then on
// it is a Mulberry32 generator, so a seeded run repeats the same draws in the same order.
#include <cstddef>
#include <cstdint>
#include <random>

namespace nook {

class RandomSource {
 public:
  RandomSource();

  // A uniform number in [0, 1).
  double next();
  // From now on Mulberry32, its state starting at the seed as a 32-bit integer (a whole number
  // taken modulo 2^32, as a script's `seed | 0` would; a non-finite seed counts as 0).
  void seed(double seed);
  bool seeded() const { return seeded_; }

  // a + draw × (b − a).
  double uniform(double a, double b) { return a + next() * (b - a); }
  // floor(draw × count); the first element when that falls outside.
  std::size_t pick(std::size_t count);

 private:
  std::mt19937_64 platform_;
  std::uint32_t state_ = 0;
  bool seeded_ = false;
};

// The one source that the cat and the particles share.
RandomSource& sharedRandom();

}  // namespace nook
