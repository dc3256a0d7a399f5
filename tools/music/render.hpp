#pragma once
// Renders a score to stereo samples and levels them.
//
// Layout::loop is what ships: notes that ring past the end are added back at the start, and the
// room and tape effects run twice around the loop, keeping the second turn, so they enter the
// file already carrying the end's tail. The file is then one period of a sound that repeats
// without a seam. Layout::twoPasses plays the score over and over with no wrap at all and keeps
// the first two times round; the second is what a listener hears once the loop has come round,
// and the loop must match it.
#include <array>
#include <cstdint>
#include <vector>

#include "score.hpp"

namespace nook::music {

struct Stereo {
  std::vector<float> left, right;
};

enum class Layout { loop, twoPasses };

struct RenderFacts {
  std::array<double, kVoiceCount> energy{};  // sum of squares each voice put in, before the room
  std::size_t notes = 0;
};

Stereo renderMix(const Score& score, Layout layout, RenderFacts* facts = nullptr);

struct Levels {
  double loudness = 0.0;  // LUFS, K-weighted and gated, measured round the loop
  double peak = 0.0;      // dBFS, sample peak
  double rms = 0.0;       // dBFS over both channels
};

Levels measure(const Stereo& mix, int sampleRate);

// The gain that brings the mix to the master's loudness, or less if the peak would pass its
// ceiling.
double levelGain(const Levels& levels, const MasterSettings& master);

// 16-bit interleaved samples, with triangular dither from a fixed seed.
std::vector<std::int16_t> toPcm16(const Stereo& mix, double gain, std::uint64_t seed);

void scale(Stereo& mix, double gain);

}  // namespace nook::music
