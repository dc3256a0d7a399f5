#pragma once
// Maths that gives the same bits on every machine. The music is rendered with plain IEEE double
// arithmetic (+ − × ÷ and sqrt, each correctly rounded, built without contraction into fused
// multiply-adds) and these functions of our own, never with the C library's sin, exp or log:
// those pick CPU-specific variants at run time, and a last-bit difference would change the file.
#include <cmath>
#include <cstdint>

namespace nook::music {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kLn2 = 0.69314718055994530942;

// Accurate to a few units in the last place over any range the renderer uses.
double sinExact(double x);
double cosExact(double x);
double tanExact(double x);
double expExact(double x);
double logExact(double x);  // x > 0
double log10Exact(double x);
double dbToGain(double db);
double gainToDb(double gain);

namespace detail {
inline constexpr int kSineSize = 8192;
extern const double* const kSineTable;  // kSineSize + 1 entries over one turn
}  // namespace detail

// sin(2π · turns) from a table with linear interpolation (error below 3e-7), for oscillators.
inline double sinTurns(double turns) {
  const double t = turns - std::floor(turns);
  const double position = t * detail::kSineSize;
  const int index = static_cast<int>(position);
  const double frac = position - index;
  const double* table = detail::kSineTable;
  return table[index] + (table[index + 1] - table[index]) * frac;
}

// A per-sample factor that makes a value fall by e over `seconds`.
double decayPerSample(double seconds, double sampleRate);

// Deterministic random numbers: one stream per seed.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  double uniform();     // [0, 1)
  double signedUnit();  // [-1, 1)

 private:
  std::uint64_t state_;
};

std::uint64_t mixSeed(std::uint64_t a, std::uint64_t b);

}  // namespace nook::music
