// nook-music: renders the music loop's score to a WAV file.
//
//   nook-music SCORE.json OUT.wav [--report]
//
// The same score always gives the same bytes. --report prints the levels, each voice's share and
// the loudness of every section, to check the balance without listening.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "det_math.hpp"
#include "render.hpp"
#include "score.hpp"
#include "wav.hpp"

using namespace nook::music;

namespace {

// Expects mix after scaling, so the levels describe the finished track; gain is passed only to be
// printed, while the energies in facts were summed before the room, the tape and that gain.
void report(const Score& score, const Stereo& mix, const RenderFacts& facts, double gain) {
  const double seconds = double(score.loopSamples) / score.sampleRate;
  // Minutes are cut to a whole number and the rest padded to five characters: 185.25 seconds
  // prints as 3:05.25.
  std::printf("%s: %d bars at %g beats a minute, %lld samples, %d:%05.2f\n", score.title.c_str(), score.bars,
              score.tempo, static_cast<long long>(score.loopSamples), static_cast<int>(seconds) / 60,
              seconds - 60.0 * (static_cast<int>(seconds) / 60));
  const Levels levels = measure(mix, score.sampleRate);
  std::printf("levels: %.2f LUFS, peak %.2f dBFS, rms %.2f dBFS, gain %.2f dB, %zu notes\n", levels.loudness,
              levels.peak, levels.rms, gainToDb(gain), facts.notes);
  double total = 0.0;
  for (double e : facts.energy) total += e;
  std::printf("voices (share of the dry energy):");
  for (int v = 0; v < kVoiceCount; ++v) {
    std::printf(" %s %.1f%%", voiceName(static_cast<Voice>(v)), 100.0 * facts.energy[v] / total);
  }
  std::printf("\n");
  const std::int64_t bar = score.loopSamples / score.bars;
  for (std::size_t s = 0; s < score.sections.size(); ++s) {
    const int first = score.sections[s].second;
    // Bars count from 0 and last is exclusive, so sections starting at 0 and 8 print the first as
    // bars 1-8.
    const int last = s + 1 < score.sections.size() ? score.sections[s + 1].second : score.bars;
    Stereo part;
    part.left.assign(mix.left.begin() + first * bar, mix.left.begin() + last * bar);
    part.right.assign(mix.right.begin() + first * bar, mix.right.begin() + last * bar);
    // measure treats its input as a loop, so each section is metered as if it repeated by itself,
    // its end running into its own start.
    const Levels l = measure(part, score.sampleRate);
    std::printf("  bars %2d-%2d %-10s %6.2f LUFS  peak %6.2f dBFS\n", first + 1, last,
                score.sections[s].first.c_str(), l.loudness, l.peak);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // argv[3] is compared only when argc is 4, as with fewer arguments it is null.
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--report") != 0)) {
    std::fprintf(stderr, "usage: nook-music SCORE.json OUT.wav [--report]\n");
    return 2;
  }
  try {
    const Score score = loadScore(argv[1]);
    RenderFacts facts;
    Stereo mix = renderMix(score, Layout::loop, &facts);
    // The smaller of two gains wins: if loudness asks for +6 dB but the peak ceiling allows +5 dB,
    // the mix gets +5 dB.
    const double gain = levelGain(measure(mix, score.sampleRate), score.master);
    scale(mix, gain);
    // The gain is 1.0 because scale has already applied it; the score's seed makes the dither
    // repeat exactly.
    writeFile(argv[2], wavBytes(toPcm16(mix, 1.0, score.seed), 2, score.sampleRate));
    if (argc == 4) report(score, mix, facts, gain);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nook-music: %s\n", e.what());
    return 1;
  }
  return 0;
}
