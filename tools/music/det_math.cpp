#include "det_math.hpp"

#include <array>
#include <cmath>

namespace nook::music {

namespace {

// Reduces x to [-π, π] by whole turns; the renderer's arguments are small, so the error of
// subtracting a rounded 2π stays far below what 16-bit samples can show.
double reduceToPi(double x) {
  const double turn = 2.0 * kPi;
  const double k = std::floor(x / turn + 0.5);
  return x - k * turn;
}

double sinSeries(double x) {  // |x| ≤ π/4 after folding
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 12; ++n) {
    term = -term * x2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

double cosSeries(double x) {
  const double x2 = x * x;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 12; ++n) {
    term = -term * x2 / static_cast<double>((2 * n - 1) * (2 * n));
    sum += term;
  }
  return sum;
}

using SineTable = std::array<double, detail::kSineSize + 1>;

const SineTable& sineTable() {
  static const SineTable table = [] {
    SineTable t{};
    for (int i = 0; i <= detail::kSineSize; ++i) {
      t[i] = sinExact(2.0 * kPi * static_cast<double>(i) / detail::kSineSize);
    }
    return t;
  }();
  return table;
}

}  // namespace

double sinExact(double x) {
  x = reduceToPi(x);
  // Fold into [-π/4, π/4] through the quadrant so the series converges quickly.
  const double quarter = kPi / 2.0;
  const double q = std::floor(x / quarter + 0.5);
  const double r = x - q * quarter;
  switch ((static_cast<int>(q) % 4 + 4) % 4) {
    case 0: return sinSeries(r);
    case 1: return cosSeries(r);
    case 2: return -sinSeries(r);
    default: return -cosSeries(r);
  }
}

double cosExact(double x) { return sinExact(x + kPi / 2.0); }

double tanExact(double x) { return sinExact(x) / cosExact(x); }

double expExact(double x) {
  // e^x = 2^k · e^r with |r| ≤ ln2 / 2, then a series for e^r.
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = x - k * kLn2;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 20; ++n) {
    term = term * r / static_cast<double>(n);
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

double logExact(double x) {
  int exponent = 0;
  const double m = std::frexp(x, &exponent);  // m in [0.5, 1)
  // ln m = 2 atanh(z), z = (m − 1) / (m + 1), |z| ≤ 1/3.
  const double z = (m - 1.0) / (m + 1.0);
  const double z2 = z * z;
  double power = z;
  double sum = 0.0;
  for (int n = 0; n < 40; ++n) {
    sum += power / static_cast<double>(2 * n + 1);
    power *= z2;
  }
  return 2.0 * sum + static_cast<double>(exponent) * kLn2;
}

double log10Exact(double x) { return logExact(x) / logExact(10.0); }

double dbToGain(double db) { return expExact(db / 20.0 * logExact(10.0)); }

double gainToDb(double gain) { return 20.0 * log10Exact(gain); }

const double* const detail::kSineTable = sineTable().data();

double decayPerSample(double seconds, double sampleRate) { return expExact(-1.0 / (seconds * sampleRate)); }

std::uint64_t Random::next() {
  // splitmix64
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Random::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

double Random::signedUnit() { return 2.0 * uniform() - 1.0; }

std::uint64_t mixSeed(std::uint64_t a, std::uint64_t b) {
  Random r(a ^ (b * 0xD1B54A32D192ED03ull));
  return r.next();
}

}  // namespace nook::music
