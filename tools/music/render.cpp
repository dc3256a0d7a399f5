#include "render.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

#include "det_math.hpp"
#include "voices.hpp"

namespace nook::music {

namespace {

// Sections: the room (a feedback delay network), the tape (tone, saturation, rumble filter),
// loudness measurement.

class DelayLine {
 public:
  explicit DelayLine(std::size_t length) : buffer_(std::max<std::size_t>(length, 1), 0.0) {}
  double read() const { return buffer_[position_]; }
  void write(double v) {
    buffer_[position_] = v;
    if (++position_ == buffer_.size()) position_ = 0;
  }

 private:
  std::vector<double> buffer_;
  std::size_t position_ = 0;
};

// Schroeder all-pass: smears the attack before it enters the network.
class AllPass {
 public:
  AllPass(std::size_t length, double gain) : line_(length), gain_(gain) {}
  double operator()(double x) {
    const double delayed = line_.read();
    const double v = x + gain_ * delayed;
    line_.write(v);
    return delayed - gain_ * v;
  }

 private:
  DelayLine line_;
  double gain_;
};

// Eight delay lines mixed through a Hadamard matrix; each line loses just enough per trip to
// fall 60 dB in the wanted time, and loses highs faster, as a soft-furnished room does.
class Room {
 public:
  Room(const ReverbSettings& settings, int sampleRate)
      : predelayL_(static_cast<std::size_t>(settings.predelay * sampleRate)),
        predelayR_(static_cast<std::size_t>(settings.predelay * sampleRate) + 7) {
    static constexpr std::array<int, 8> kLengths{1433, 1601, 1867, 2053, 2251, 2399, 2633, 2879};
    const double ratio = sampleRate / 44100.0;
    const double damping = 1.0 - expExact(-2.0 * kPi * settings.damping / sampleRate);
    for (int i = 0; i < 8; ++i) {
      const auto length = static_cast<std::size_t>(kLengths[i] * ratio);
      lines_.emplace_back(length);
      gains_[i] =
          expExact(-3.0 * logExact(10.0) * static_cast<double>(length) / (settings.seconds * sampleRate));
      damp_[i] = damping;
    }
    const double r = sampleRate / 44100.0;
    diffuseL_ = {AllPass(std::size_t(149 * r), 0.55), AllPass(std::size_t(367 * r), 0.55)};
    diffuseR_ = {AllPass(std::size_t(163 * r), 0.55), AllPass(std::size_t(389 * r), 0.55)};
  }

  void process(double inL, double inR, double& outL, double& outR) {
    double l = predelayL_.read(), r = predelayR_.read();
    predelayL_.write(inL);
    predelayR_.write(inR);
    for (AllPass& a : diffuseL_) l = a(l);
    for (AllPass& a : diffuseR_) r = a(r);
    std::array<double, 8> y{};
    for (int i = 0; i < 8; ++i) {
      low_[i] += damp_[i] * (lines_[i].read() - low_[i]);
      y[i] = low_[i] * gains_[i];
    }
    outL = 0.5 * (y[0] - y[2] + y[4] - y[6]);
    outR = 0.5 * (y[1] - y[3] + y[5] - y[7]);
    hadamard(y);
    for (int i = 0; i < 8; ++i) {
      const double in = (i % 2 == 0 ? l : r) * (i % 4 < 2 ? 1.0 : -1.0);
      lines_[i].write(y[i] + 0.35 * in);
    }
  }

 private:
  static void hadamard(std::array<double, 8>& v) {
    for (int span = 1; span < 8; span *= 2) {
      for (int i = 0; i < 8; i += 2 * span) {
        for (int j = i; j < i + span; ++j) {
          const double a = v[j], b = v[j + span];
          v[j] = a + b;
          v[j + span] = a - b;
        }
      }
    }
    const double norm = 1.0 / std::sqrt(8.0);
    for (double& x : v) x *= norm;
  }

  DelayLine predelayL_, predelayR_;
  std::array<AllPass, 2> diffuseL_{AllPass(1, 0), AllPass(1, 0)};
  std::array<AllPass, 2> diffuseR_{AllPass(1, 0), AllPass(1, 0)};
  std::vector<DelayLine> lines_;
  std::array<double, 8> gains_{}, damp_{}, low_{};
};

// The tape: a gentle two-pole top-end roll-off, soft saturation that rounds the peaks, and a high-pass
// below hearing that keeps the loop free of any offset.
class TapeStage {
 public:
  TapeStage(const TapeSettings& settings, int sampleRate)
      : drive_(settings.drive),
        lowA_(1.0 - expExact(-2.0 * kPi * settings.lowpass / sampleRate)),
        highA_(expExact(-2.0 * kPi * settings.highpass / sampleRate)) {}

  double process(double x, int channel) {
    State& s = state_[channel];
    s.low1 += lowA_ * (x - s.low1);
    s.low += lowA_ * (s.low1 - s.low);
    const double saturated = soft(drive_ * s.low) / drive_;
    s.high = highA_ * (s.high + saturated - s.lastIn);
    s.lastIn = saturated;
    return s.high;
  }

 private:
  // A rational curve close to tanh, flat at ±1 past |x| = 3.
  static double soft(double x) {
    if (x >= 3.0) return 1.0;
    if (x <= -3.0) return -1.0;
    const double x2 = x * x;
    return x * (27.0 + x2) / (27.0 + 9.0 * x2);
  }

  struct State {
    double low1 = 0.0, low = 0.0, high = 0.0, lastIn = 0.0;
  };
  double drive_, lowA_, highA_;
  std::array<State, 2> state_{};
};

struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The two filters of K-weighting (a high shelf for the head, a high-pass for the ear's low end),
// from their analogue definitions at any sample rate.
std::array<Biquad, 2> kWeighting(int sampleRate) {
  const double fs = sampleRate;
  Biquad shelf{};
  {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = tanExact(kPi * f0 / fs);
    const double vh = dbToGain(gainDb);
    const double vb = std::sqrt(vh);
    const double a0 = 1.0 + k / q + k * k;
    shelf.b0 = (vh + vb * k / q + k * k) / a0;
    shelf.b1 = 2.0 * (k * k - vh) / a0;
    shelf.b2 = (vh - vb * k / q + k * k) / a0;
    shelf.a1 = 2.0 * (k * k - 1.0) / a0;
    shelf.a2 = (1.0 - k / q + k * k) / a0;
  }
  Biquad high{};
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = tanExact(kPi * f0 / fs);
    const double a0 = 1.0 + k / q + k * k;
    high.b0 = 1.0;
    high.b1 = -2.0;
    high.b2 = 1.0;
    high.a1 = 2.0 * (k * k - 1.0) / a0;
    high.a2 = (1.0 - k / q + k * k) / a0;
  }
  return {shelf, high};
}

}  // namespace

namespace {

struct Buses {
  Stereo dry, send;  // straight to the tape, and into the room
};

// Adds one rendered note to the buses; in the loop, samples past the end land at the start.
void addNote(Buses& buses, const NoteSamples& samples, std::int64_t start, double dryGain, double sendGain,
             bool wrap, double& energy) {
  const auto length = static_cast<std::int64_t>(buses.dry.left.size());
  std::int64_t at = wrap ? ((start % length) + length) % length : start;
  for (std::size_t i = 0; i < samples.left.size(); ++i, ++at) {
    if (wrap && at == length) at = 0;
    if (at < 0 || at >= length) continue;
    const auto k = static_cast<std::size_t>(at);
    const double l = samples.left[i], r = samples.right[i];
    buses.dry.left[k] += static_cast<float>(dryGain * l);
    buses.dry.right[k] += static_cast<float>(dryGain * r);
    buses.send.left[k] += static_cast<float>(sendGain * l);
    buses.send.right[k] += static_cast<float>(sendGain * r);
    energy += dryGain * dryGain * (l * l + r * r);
  }
}

}  // namespace

Stereo renderMix(const Score& score, Layout layout, RenderFacts* facts) {
  const std::int64_t loop = score.loopSamples;
  const auto length = static_cast<std::size_t>(layout == Layout::loop ? loop : 2 * loop);
  // Played straight through, the third time round's first notes may start a moment early, in
  // the second time's last samples.
  const int passes = layout == Layout::loop ? 1 : 3;
  const std::vector<float> wobble = tapeWobble(score.tape, loop, score.sampleRate);
  VoiceContext context;
  context.sampleRate = score.sampleRate;
  context.tuning = score.tuning;
  context.loop = loop;
  context.wobble = &wobble;
  context.padCycles = std::max<std::int64_t>(
      1, static_cast<std::int64_t>(std::floor(score.bars / std::max(1.0, score.padBrightnessCycle) + 0.5)));

  Buses buses;
  for (auto* bus : {&buses.dry.left, &buses.dry.right, &buses.send.left, &buses.send.right}) {
    bus->assign(length, 0.0f);
  }

  // Notes are rendered side by side in batches, then added in score order, so the sums (and the
  // file) do not depend on how many threads there were.
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  const std::size_t batch = threads * 8;
  std::vector<NoteSamples> rendered(batch);
  std::vector<Note> notes(batch);
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t first = 0; first < score.notes.size(); first += batch) {
      const std::size_t count = std::min(batch, score.notes.size() - first);
      for (std::size_t j = 0; j < count; ++j) {
        notes[j] = score.notes[first + j];
        notes[j].start += pass * loop;
      }
      std::vector<std::thread> workers;
      for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
          for (std::size_t j = t; j < count; j += threads) rendered[j] = renderNote(notes[j], context);
        });
      }
      for (std::thread& w : workers) w.join();
      for (std::size_t j = 0; j < count; ++j) {
        const VoiceMix& mix = score.mix.at(notes[j].voice);
        const double g = notes[j].gain * mix.level;
        double energy = 0.0;
        addNote(buses, rendered[j], notes[j].start, g, g * mix.reverb, layout == Layout::loop, energy);
        rendered[j] = {};
        if (facts && pass == 0) {
          facts->energy[static_cast<int>(notes[j].voice)] += energy;
          ++facts->notes;
        }
      }
    }
  }

  Room room(score.reverb, score.sampleRate);
  TapeStage tape(score.tape, score.sampleRate);
  const double wet = score.reverb.level;
  // In the loop the first turn only fills the room and the filters with the end of the loop.
  const int turns = layout == Layout::loop ? 2 : 1;
  for (int turn = 0; turn < turns; ++turn) {
    const bool keep = turn == turns - 1;
    for (std::size_t i = 0; i < length; ++i) {
      double roomL = 0.0, roomR = 0.0;
      room.process(buses.send.left[i], buses.send.right[i], roomL, roomR);
      const double l = tape.process(buses.dry.left[i] + wet * roomL, 0);
      const double r = tape.process(buses.dry.right[i] + wet * roomR, 1);
      if (keep) {
        buses.dry.left[i] = static_cast<float>(l);
        buses.dry.right[i] = static_cast<float>(r);
      }
    }
  }
  return std::move(buses.dry);
}

Levels measure(const Stereo& mix, int sampleRate) {
  const std::size_t n = mix.left.size();
  Levels levels;
  double peak = 0.0, squares = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    peak = std::max({peak, std::abs(double(mix.left[i])), std::abs(double(mix.right[i]))});
    squares += double(mix.left[i]) * mix.left[i] + double(mix.right[i]) * mix.right[i];
  }
  levels.peak = gainToDb(peak);
  levels.rms = gainToDb(std::sqrt(squares / (2.0 * double(n))));

  // K-weighted power in 100 ms steps. The loop is periodic, so the filters are warmed on its
  // last second and the 400 ms blocks wrap round the end.
  std::array<std::array<Biquad, 2>, 2> filters{kWeighting(sampleRate), kWeighting(sampleRate)};
  const std::size_t step = static_cast<std::size_t>(sampleRate) / 10;
  const std::size_t steps = n / step;
  std::vector<double> power(steps, 0.0);
  const std::size_t warm = std::min<std::size_t>(n, static_cast<std::size_t>(sampleRate));
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t from = pass == 0 ? n - warm : 0;
    for (std::size_t i = from; i < n; ++i) {
      double sum = 0.0;
      for (int c = 0; c < 2; ++c) {
        const double x = c == 0 ? mix.left[i] : mix.right[i];
        const double y = filters[c][1](filters[c][0](x));
        sum += y * y;
      }
      if (pass == 1 && i / step < steps) power[i / step] += sum;
    }
  }
  std::vector<double> blocks(steps);
  for (std::size_t b = 0; b < steps; ++b) {
    double sum = 0.0;
    for (std::size_t k = 0; k < 4; ++k) sum += power[(b + k) % steps];
    blocks[b] = sum / (4.0 * double(step));
  }
  auto loudnessOf = [](double meanSquare) { return -0.691 + 10.0 * log10Exact(meanSquare); };
  auto gatedMean = [&](double gate) {
    double sum = 0.0;
    std::size_t count = 0;
    for (double z : blocks) {
      if (z > 0.0 && loudnessOf(z) > gate) {
        sum += z;
        ++count;
      }
    }
    return count ? sum / double(count) : 0.0;
  };
  const double absolute = gatedMean(-70.0);
  levels.loudness = absolute > 0.0 ? loudnessOf(gatedMean(loudnessOf(absolute) - 10.0)) : -200.0;
  return levels;
}

double levelGain(const Levels& levels, const MasterSettings& master) {
  const double toLoudness = dbToGain(master.loudness - levels.loudness);
  const double toPeak = dbToGain(master.peak - levels.peak);
  return std::min(toLoudness, toPeak);
}

void scale(Stereo& mix, double gain) {
  for (auto* channel : {&mix.left, &mix.right}) {
    for (float& v : *channel) v = static_cast<float>(v * gain);
  }
}

std::vector<std::int16_t> toPcm16(const Stereo& mix, double gain, std::uint64_t seed) {
  Random random(seed);
  std::vector<std::int16_t> out;
  out.reserve(mix.left.size() * 2);
  for (std::size_t i = 0; i < mix.left.size(); ++i) {
    for (float v : {mix.left[i], mix.right[i]}) {
      const double dither = random.uniform() - random.uniform();
      const double value = std::floor(double(v) * gain * 32767.0 + dither + 0.5);
      out.push_back(static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0)));
    }
  }
  return out;
}

}  // namespace nook::music
