#pragma once
// The instruments, each a small synthesiser of our own that turns one note into stereo samples.
//
//   keys   a soft electric piano: two-operator FM with a quick tine at the attack
//   bell   a music box: a few decaying partials, the upper ones slightly stretched
//   pad    two detuned band-limited oscillators whose brightness swells slowly
//   bass   a round low voice of a few harmonics
//   kick, snare, hat   quiet lo-fi drums from sines and filtered noise
//
// Every voice reads the tape's pitch wobble at the note's place in the loop, so a note that
// starts near the end and rings on past it sounds exactly as it would after the wrap.
#include <cstdint>
#include <vector>

#include "score.hpp"

namespace nook::music {

struct VoiceContext {
  int sampleRate = 44100;
  double tuning = 440;
  std::int64_t loop = 0;                       // samples; everything periodic repeats after this many
  const std::vector<float>* wobble = nullptr;  // pitch factor − 1, one value per loop sample
  std::int64_t padCycles = 1;                  // swells of the pad's brightness in one loop
};

struct NoteSamples {
  std::vector<float> left, right;
};

// The note's samples from its start until it has died away (below about −100 dB).
NoteSamples renderNote(const Note& note, const VoiceContext& context);

// The tape's pitch wobble over one loop: slow wow, slower drift and a faint flutter, each a
// whole number of cycles in the loop.
std::vector<float> tapeWobble(const TapeSettings& tape, std::int64_t loop, int sampleRate);

}  // namespace nook::music
