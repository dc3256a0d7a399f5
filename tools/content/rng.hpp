#pragma once
// Deterministic randomness for the generators: a splitmix64 stream for shapes and a stateless
// integer hash for textures, so the same seed gives the same content on every machine.
#include <cstdint>

namespace nook::content {

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15ull + 0x632be59bd9b4e019ull) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1), from the top 53 bits: exact on every platform.
  double uniform() { return double(next() >> 11) * 0x1.0p-53; }
  double range(double a, double b) { return a + (b - a) * uniform(); }
  // Uniform integer in [0, n).
  int below(int n) { return int(next() % std::uint64_t(n)); }
  bool chance(double p) { return uniform() < p; }

 private:
  std::uint64_t state_;
};

// A hash of three integers to 32 bits (for per-texel noise).
inline std::uint32_t hash3(int x, int y, int seed) {
  std::uint32_t h = std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ std::uint32_t(seed) * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
// The same as a number in [0, 1).
inline double noise3(int x, int y, int seed) { return double(hash3(x, y, seed) >> 8) / double(1u << 24); }

}  // namespace nook::content
