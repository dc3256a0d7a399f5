/*
 * Turns one note at a time into stereo float samples by running oscillators, noise and decaying
 * envelopes sample by sample. renderNote picks the voice, and each voice loops until its envelope
 * or release drops below kSilent or a fixed time limit is reached. The pitched voices (keys, bell,
 * pad, bass) advance their phases through Tape, which reads the table built by tapeWobble, so that
 * table must exist with one entry per loop sample before they run. The drums ignore it, along with
 * midi and hold. Apart from the shared wave tables, no state is kept between notes.
 */
#include "voices.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "det_math.hpp"

namespace nook::music {

namespace {

constexpr double kSilent = 1e-4;  // envelope level (−80 dB) at which a note is done

// Cycles of a periodic modulation in the loop: the nearest whole number to the wanted rate,
// and at least one, so the modulation meets itself at the wrap.
std::int64_t cyclesIn(double hz, std::int64_t loop, int sampleRate) {
  // Adding 0.5 before the floor rounds to nearest: 0.4 Hz over a 96 s loop is 38.4 cycles, so 38
  // are used.
  const double cycles = std::floor(hz * static_cast<double>(loop) / sampleRate + 0.5);
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(cycles));
}

// The phase (in turns) of a modulation with `cycles` per loop at sample t, exactly periodic.
double loopPhase(std::int64_t cycles, std::int64_t t, std::int64_t loop) {
  // The second modulo brings a negative t into range. Multiplying and reducing as integers keeps
  // the phase exact: 3 cycles, loop 1000, t = -100 give 900, then 2700 % 1000 = 700, so 0.7 turns.
  const std::int64_t wrapped = ((t % loop) + loop) % loop;
  return static_cast<double>((cycles * wrapped) % loop) / static_cast<double>(loop);
}

// MIDI 69 yields the tuning itself and 12 semitones double it, so 81 at a tuning of 440 is 880 Hz.
double hz(double midi, double tuning) { return tuning * expExact((midi - 69.0) / 12.0 * kLn2); }

// Raised-cosine rise over `length` samples: starts at 0 and ends at 1 with no corner.
double rise(std::int64_t i, double length) {
  // Testing the length first also keeps a zero length from reaching the division below; such a
  // note starts at full level.
  if (length <= 0.0 || static_cast<double>(i) >= length) return 1.0;
  return 0.5 - 0.5 * sinTurns(0.25 + 0.5 * static_cast<double>(i) / length);
}

struct Pan {
  double left, right;
};

Pan equalPower(double pan) {
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
  return {cosExact(angle), sinExact(angle)};
}

// A one-pole low-pass; `high` gives the matching high-pass (input minus low part).
struct OnePole {
  double a = 1.0;
  double state = 0.0;
  OnePole(double cutoff, int sampleRate) : a(1.0 - expExact(-2.0 * kPi * cutoff / sampleRate)) {}
  double low(double x) { return state += a * (x - state); }
  // This advances the same state as low(), so one instance must serve as either low-pass or
  // high-pass and be called once per sample.
  double high(double x) { return x - low(x); }
};

// A band-pass from the state-variable filter.
struct BandPass {
  double f, q, low = 0.0, band = 0.0;
  BandPass(double center, double damping, int sampleRate)
      : f(2.0 * sinExact(kPi * center / sampleRate)), q(damping) {}
  double operator()(double x) {
    // The order matters: low takes the band value of the previous sample, while high already uses
    // the new low. A larger q damps more and makes the band wider.
    low += f * band;
    const double high = x - low - q * band;
    band += f * high;
    return band;
  }
};

// Single-cycle tables of band-limited waves, built once.
constexpr int kWaveSize = 4096;
using Wave = std::array<float, kWaveSize + 1>;

// harmonics[0] is the fundamental. Dividing by the peak gives every table a largest magnitude of
// 1, so tables with different harmonics can be mixed at like levels. The extra last entry repeats
// the start of the cycle for readWave.
Wave buildWave(const std::vector<double>& harmonics) {
  Wave wave{};
  double peak = 0.0;
  std::vector<double> values(kWaveSize + 1);
  for (int i = 0; i <= kWaveSize; ++i) {
    double sum = 0.0;
    for (std::size_t h = 0; h < harmonics.size(); ++h) {
      sum += harmonics[h] * sinExact(2.0 * kPi * static_cast<double>((h + 1) * i) / kWaveSize);
    }
    values[i] = sum;
    peak = std::max(peak, std::abs(sum));
  }
  for (int i = 0; i <= kWaveSize; ++i) wave[i] = static_cast<float>(values[i] / peak);
  return wave;
}

// Interpolates linearly between neighbours: 0.1 turns is position 409.6, so entry 409 plus 0.6 of
// the step to 410. From index 4095 the neighbour is the extra entry 4096, which spares a wrap
// test.
double readWave(const Wave& wave, double turns) {
  const double t = turns - std::floor(turns);
  const double position = t * kWaveSize;
  const int index = static_cast<int>(position);
  const double frac = position - index;
  return wave[index] + (wave[index + 1] - wave[index]) * frac;
}

// Harmonic n gets the level 1/n^power, so a higher power is darker: the second harmonic is about
// 0.19 at 2.4 and 0.37 at 1.45. The count is the only band limit: at 44100 Hz, 12 harmonics stay
// below half the sample rate up to about 1837 Hz.
std::vector<double> rolloff(int count, double power) {
  std::vector<double> h;
  for (int n = 1; n <= count; ++n) h.push_back(1.0 / expExact(power * logExact(n)));
  return h;
}

const Wave& padDark() {
  // A function-local static is built on first use, and its initialisation is thread-safe, so later
  // notes pay nothing for it.
  static const Wave wave = buildWave(rolloff(8, 2.4));
  return wave;
}
const Wave& padWarm() {
  static const Wave wave = buildWave(rolloff(12, 1.45));
  return wave;
}
const Wave& bassWave() {
  static const Wave wave = buildWave({1.0, 0.42, 0.16, 0.06, 0.025});
  return wave;
}

// Accumulates a voice's samples; stops a note once its envelope has fallen silent.
struct Writer {
  NoteSamples out;
  Pan pan;
  // The reserve is just a capacity hint that avoids regrowth; the voice's loop decides the real
  // length.
  explicit Writer(double panValue, std::int64_t reserve) : pan(equalPower(panValue)) {
    out.left.reserve(static_cast<std::size_t>(reserve));
    out.right.reserve(static_cast<std::size_t>(reserve));
  }
  void mono(double v) { stereo(v * pan.left, v * pan.right); }
  void stereo(double l, double r) {
    out.left.push_back(static_cast<float>(l));
    out.right.push_back(static_cast<float>(r));
  }
};

// Walks the wobble table from the note's place in the loop. Call next() exactly once per output
// sample, or the pitch drifts out of step with the other notes. It holds a reference to the
// context, which must outlive it, and needs a loop above 0.
class Tape {
 public:
  Tape(const VoiceContext& c, std::int64_t start) : c_(c), index_(((start % c.loop) + c.loop) % c.loop) {}
  // Pitch factor at the current sample; then moves on by one.
  double next() {
    const double w = 1.0 + static_cast<double>((*c_.wobble)[static_cast<std::size_t>(index_)]);
    if (++index_ == c_.loop) index_ = 0;
    return w;
  }

 private:
  const VoiceContext& c_;
  std::int64_t index_;
};

NoteSamples keys(const Note& n, const VoiceContext& c) {
  const double fs = c.sampleRate;
  const double f = hz(n.midi, c.tuning);
  // Higher notes die away sooner: an octave above 261.63 Hz the decay times shrink to about 0.71,
  // and the clamp bounds the effect at both ends of the keyboard.
  const double scale = std::clamp(std::sqrt(261.63 / f), 0.6, 1.6);
  const double amp = n.velocity * std::sqrt(n.velocity);
  const double k1 = decayPerSample(0.42 * scale, fs), k2 = decayPerSample(3.0 * scale, fs);
  const double kIndex = decayPerSample(0.28, fs), kTine = decayPerSample(0.016, fs);
  const double kRelease = decayPerSample(0.15, fs);
  double e1 = 0.6, e2 = 0.4, index = 1.0, tine = 1.0, release = 1.0;
  double carrier = 0.0, tinePhase = 0.0;
  const double attack = 0.003 * fs;
  Writer w(n.pan, n.hold + static_cast<std::int64_t>(fs));
  Tape tape(c, n.start);
  // The 14 s limit ends the note even if it is still held.
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(14 * fs); ++i) {
    const double env = (e1 + e2) * release * rise(i, attack);
    // The hold test keeps the first sample, where the rise is still 0, from ending the note at
    // once.
    if (i > n.hold && env < kSilent) break;
    // The modulator runs at the carrier's own pitch and the tine at 14 times it. Both depths grow
    // with velocity, so harder notes are brighter as well as louder. The sum is in radians, hence
    // the division by 2π below.
    const double modulation = n.velocity * (0.28 + 0.85 * index) * sinTurns(carrier) +
                              0.12 * n.velocity * tine * sinTurns(tinePhase);
    w.mono(amp * env * sinTurns(carrier + modulation / (2.0 * kPi)));
    const double step = f * tape.next() / fs;
    carrier += step;
    tinePhase += 14.0 * step;
    // Only the fraction of a turn matters; dropping whole turns keeps the phase precise over long
    // notes.
    carrier -= std::floor(carrier);
    tinePhase -= std::floor(tinePhase);
    e1 *= k1;
    e2 *= k2;
    index *= kIndex;
    tine *= kTine;
    // Sample `hold` still sounds at full release level; the fade shows from the next one.
    if (i >= n.hold) release *= kRelease;
  }
  // A member of a local object is not moved implicitly, so without std::move both vectors would be
  // copied.
  return std::move(w.out);
}

NoteSamples bell(const Note& n, const VoiceContext& c) {
  struct Partial {
    double ratio, level, seconds;
  };
  static constexpr std::array<Partial, 5> kPartials{
      {{1.0, 1.0, 2.3}, {2.0, 0.17, 0.85}, {3.0, 0.05, 0.4}, {4.97, 0.045, 0.15}, {7.62, 0.016, 0.06}}};
  const double fs = c.sampleRate;
  const double f = hz(n.midi, c.tuning);
  const double scale = std::clamp(std::sqrt(523.25 / f), 0.6, 1.5);
  const double amp = n.velocity * std::sqrt(n.velocity);
  std::array<double, kPartials.size()> env{}, decay{}, phase{};
  std::size_t count = 0;
  for (const Partial& p : kPartials) {
    // Partials near half the sample rate would alias, so they are dropped. The break relies on the
    // table rising in ratio: at 44100 Hz the limit is 18522 Hz, so a 2500 Hz note loses the 7.62
    // partial and keeps four.
    if (p.ratio * f > 0.42 * fs) break;
    env[count] = p.level;
    decay[count] = decayPerSample(p.seconds * scale, fs);
    ++count;
  }
  const double kRelease = decayPerSample(0.7, fs);
  const double attack = 0.0015 * fs;
  double release = 1.0;
  Writer w(n.pan, n.hold + static_cast<std::int64_t>(3 * fs));
  Tape tape(c, n.start);
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(10 * fs); ++i) {
    double sum = 0.0, level = 0.0;
    for (std::size_t p = 0; p < count; ++p) {
      sum += env[p] * sinTurns(phase[p]);
      level += env[p];
    }
    // The sum of the partial envelopes bounds the waveform whatever the phases, so a zero crossing
    // cannot end the note.
    if (i > n.hold && level * release < kSilent) break;
    w.mono(amp * release * rise(i, attack) * sum);
    const double step = f * tape.next() / fs;
    for (std::size_t p = 0; p < count; ++p) {
      phase[p] += kPartials[p].ratio * step;
      phase[p] -= std::floor(phase[p]);
      env[p] *= decay[p];
    }
    if (i >= n.hold) release *= kRelease;
  }
  return std::move(w.out);
}

NoteSamples pad(const Note& n, const VoiceContext& c) {
  const double fs = c.sampleRate;
  const double f = hz(n.midi, c.tuning);
  constexpr double kDetune = 5.0 * kLn2 / 1200.0;  // ±5 cents
  Random random(n.seed);
  // Seeded start phases vary the beating from note to note yet repeat for the same seed. The order
  // of the two draws is part of the result.
  double phaseA = random.uniform(), phaseB = random.uniform();
  const Pan panA = equalPower(n.pan - 0.45), panB = equalPower(n.pan + 0.45);
  const double attack = 1.1 * fs;
  const double kRelease = decayPerSample(0.5, fs);
  double release = 1.0;
  // Taken from the loop position and not from the note's start, so overlapping pad notes swell
  // together.
  double brightness = loopPhase(c.padCycles, n.start, c.loop);
  const double brightnessStep = static_cast<double>(c.padCycles) / static_cast<double>(c.loop);
  NoteSamples out;
  Tape tape(c, n.start);
  const Wave& dark = padDark();
  const Wave& warm = padWarm();
  const double amp = 0.5 * n.velocity;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(12 * fs); ++i) {
    // There is no decay while held, so release alone ends the note; testing the slow attack too
    // could cut a short note off early.
    if (i > n.hold && release < kSilent) break;
    // Brightness 0 gives the dark table alone, half a swell later the warm one alone.
    const double mixWarm = 0.5 - 0.5 * sinTurns(brightness + 0.25);
    const double env = amp * release * rise(i, attack);
    const double darkA = readWave(dark, phaseA), darkB = readWave(dark, phaseB);
    const double a = darkA + mixWarm * (readWave(warm, phaseA) - darkA);
    const double b = darkB + mixWarm * (readWave(warm, phaseB) - darkB);
    out.left.push_back(static_cast<float>(env * (a * panA.left + b * panB.left)));
    out.right.push_back(static_cast<float>(env * (a * panA.right + b * panB.right)));
    const double step = f * tape.next() / fs;
    // The oscillators sit 10 cents apart, which at 440 Hz beats about 2.5 times a second.
    phaseA += step * (1.0 - kDetune);
    phaseB += step * (1.0 + kDetune);
    phaseA -= std::floor(phaseA);
    phaseB -= std::floor(phaseB);
    brightness += brightnessStep;
    if (i >= n.hold) release *= kRelease;
  }
  return out;
}

NoteSamples bass(const Note& n, const VoiceContext& c) {
  const double fs = c.sampleRate;
  const double f = hz(n.midi, c.tuning);
  const double kBody = decayPerSample(0.35, fs), kLong = decayPerSample(4.0, fs);
  const double kRelease = decayPerSample(0.06, fs);
  const double attack = 0.012 * fs;
  double body = 1.0, longer = 1.0, release = 1.0, phase = 0.0;
  Writer w(n.pan, n.hold + static_cast<std::int64_t>(fs));
  Tape tape(c, n.start);
  const Wave& wave = bassWave();
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(8 * fs); ++i) {
    if (i > n.hold && release < kSilent) break;
    // The level settles from 1 towards 0.62 as body fades, while longer slowly lowers the whole
    // note.
    const double env = n.velocity * (0.62 + 0.38 * body) * longer * release * rise(i, attack);
    w.mono(env * readWave(wave, phase));
    phase += f * tape.next() / fs;
    phase -= std::floor(phase);
    body *= kBody;
    longer *= kLong;
    if (i >= n.hold) release *= kRelease;
  }
  return std::move(w.out);
}

NoteSamples kick(const Note& n, const VoiceContext& c) {
  const double fs = c.sampleRate;
  const double kSweep = decayPerSample(0.04, fs), kAmp = decayPerSample(0.2, fs);
  double sweep = 1.0, amp = 1.0, phase = 0.0;
  Writer w(n.pan, static_cast<std::int64_t>(1.5 * fs));
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(1.5 * fs) && amp > kSilent; ++i) {
    w.mono(n.velocity * amp * rise(i, 0.002 * fs) * sinTurns(phase));
    // The pitch falls from 110 Hz towards 46 Hz as sweep decays.
    phase += (46.0 + 64.0 * sweep) / fs;
    phase -= std::floor(phase);
    sweep *= kSweep;
    amp *= kAmp;
  }
  return std::move(w.out);
}

NoteSamples snare(const Note& n, const VoiceContext& c) {
  const double fs = c.sampleRate;
  Random random(n.seed);
  BandPass band(1600.0, 1.1, c.sampleRate);
  OnePole soften(5000.0, c.sampleRate);
  const double kNoise = decayPerSample(0.11, fs), kBody = decayPerSample(0.05, fs);
  double noise = 1.0, body = 1.0, phase = 0.0;
  Writer w(n.pan, static_cast<std::int64_t>(fs));
  // Noise decays more slowly than the body, so it alone decides when the drum is over.
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(fs) && noise > kSilent; ++i) {
    const double v = 0.9 * noise * band(random.signedUnit()) + 0.45 * body * sinTurns(phase);
    w.mono(n.velocity * rise(i, 0.004 * fs) * soften.low(v));
    phase += 185.0 / fs;
    phase -= std::floor(phase);
    noise *= kNoise;
    body *= kBody;
  }
  return std::move(w.out);
}

NoteSamples hat(const Note& n, const VoiceContext& c) {
  const double fs = c.sampleRate;
  Random random(n.seed);
  // Each filter keeps its own state. The high-pass and the two low-passes in series leave a band
  // of hiss around 6 to 9 kHz.
  OnePole highPass(6000.0, c.sampleRate), lowPass(9000.0, c.sampleRate), lowPass2(9000.0, c.sampleRate);
  const double kAmp = decayPerSample(0.04, fs);
  double amp = 1.0;
  Writer w(n.pan, static_cast<std::int64_t>(0.5 * fs));
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(0.5 * fs) && amp > kSilent; ++i) {
    w.mono(n.velocity * amp * rise(i, 0.002 * fs) *
           lowPass2.low(lowPass.low(highPass.high(random.signedUnit()))));
    amp *= kAmp;
  }
  return std::move(w.out);
}

}  // namespace

// note.gain is not applied to these samples. A new Voice needs a case here, or it falls through to
// the empty result.
NoteSamples renderNote(const Note& note, const VoiceContext& context) {
  switch (note.voice) {
    case Voice::keys: return keys(note, context);
    case Voice::bell: return bell(note, context);
    case Voice::pad: return pad(note, context);
    case Voice::bass: return bass(note, context);
    case Voice::kick: return kick(note, context);
    case Voice::snare: return snare(note, context);
    case Voice::hat: return hat(note, context);
  }
  return {};
}

std::vector<float> tapeWobble(const TapeSettings& tape, std::int64_t loop, int sampleRate) {
  const std::int64_t wow = cyclesIn(tape.wowHz, loop, sampleRate);
  const std::int64_t drift = cyclesIn(tape.driftHz, loop, sampleRate);
  const std::int64_t flutter = cyclesIn(tape.flutterHz, loop, sampleRate);
  // Cents are small here, so 2^(c/1200) − 1 is c·ln2/1200 to well below a thousandth of a cent.
  const double perCent = kLn2 / 1200.0;
  std::vector<float> wobble(static_cast<std::size_t>(loop));
  for (std::int64_t t = 0; t < loop; ++t) {
    // The offsets 0.3 and 0.7 keep the three waves from crossing zero together at the loop start.
    // With the default depths the sum stays within 7.6 cents, a pitch factor of at most about
    // 1.0044.
    const double cents = tape.wowCents * sinTurns(loopPhase(wow, t, loop)) +
                         tape.driftCents * sinTurns(loopPhase(drift, t, loop) + 0.3) +
                         tape.flutterCents * sinTurns(loopPhase(flutter, t, loop) + 0.7);
    wobble[static_cast<std::size_t>(t)] = static_cast<float>(cents * perCent);
  }
  return wobble;
}

}  // namespace nook::music
