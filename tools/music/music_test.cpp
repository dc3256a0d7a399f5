// The music loop: the score's checks, the seamless wrap, and the shipped track's levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "det_math.hpp"
#include "render.hpp"
#include "score.hpp"

namespace nook::music {
namespace {

using Json = nlohmann::ordered_json;

Json shippedSource() {
  std::ifstream in(NOOK_SOURCE_DIR "/content/sources/music/lofi.json");
  return Json::parse(in);
}

std::string errorOf(const Json& source) {
  try {
    parseScore(source);
  } catch (const ScoreError& e) {
    return e.what();
  }
  return "";
}

TEST(MusicScore, ReadsNoteNamesAndRejectsMistakesWithTheirPlace) {
  EXPECT_EQ(parseNoteName("A4"), 69);
  EXPECT_EQ(parseNoteName("Db4"), 61);
  EXPECT_EQ(parseNoteName("C#4"), 61);
  EXPECT_EQ(parseNoteName("Bb1"), 34);
  EXPECT_THROW(parseNoteName("H4"), ScoreError);
  EXPECT_THROW(parseNoteName("C"), ScoreError);
  EXPECT_THROW(parseNoteName("C10"), ScoreError);

  Json source = shippedSource();
  source["tempo"] = 71;  // 37267.6… samples a beat: the loop would not end on a sample
  EXPECT_NE(errorOf(source).find("whole number"), std::string::npos);

  source = shippedSource();
  source["phrases"]["theme"][2] = "Db5:1.5 Bb4:1.5 F5:0.5";
  EXPECT_EQ(errorOf(source), "phrase \"theme\" bar 3: the bar adds up to 3.5 beats, not 4");

  source = shippedSource();
  source["progressions"]["home"][1] = "Fm12";
  EXPECT_EQ(errorOf(source), "progression \"home\": no chord named \"Fm12\"");

  source = shippedSource();
  source["sections"][0]["lead"][0]["bar"] = 4;  // an eight-bar phrase in an eight-bar section
  EXPECT_NE(errorOf(source).find("runs past the section's end"), std::string::npos);
}

Stereo tone(double hz, double amplitude, double seconds, int sampleRate) {
  Stereo s;
  for (int i = 0; i < static_cast<int>(seconds * sampleRate); ++i) {
    const auto v = static_cast<float>(amplitude * sinTurns(hz * i / sampleRate));
    s.left.push_back(v);
    s.right.push_back(v);
  }
  return s;
}

// The meter the track is levelled by: a 997 Hz tone at −20 dBFS in both channels is −20 LUFS,
// the ear's weighting lifts highs and drops lows, and quiet passages are gated out.
TEST(MusicLevels, MeterReadsTonesOnTheLoudnessScale) {
  EXPECT_NEAR(measure(tone(997, 0.1, 5, 44100), 44100).loudness, -20.0, 0.05);
  EXPECT_NEAR(measure(tone(997, 0.1, 5, 48000), 48000).loudness, -20.0, 0.05);
  EXPECT_NEAR(measure(tone(5000, 0.1, 5, 44100), 44100).loudness, -16.7, 0.2);
  EXPECT_NEAR(measure(tone(100, 0.1, 5, 44100), 44100).loudness, -21.85, 0.2);
  const Levels levels = measure(tone(997, 0.1, 5, 44100), 44100);
  EXPECT_NEAR(levels.peak, -20.0, 0.01);
  EXPECT_NEAR(levels.rms, -23.01, 0.01);

  Stereo halfQuiet = tone(997, 0.1, 5, 44100);
  const Stereo quiet = tone(997, 0.001, 5, 44100);
  halfQuiet.left.insert(halfQuiet.left.end(), quiet.left.begin(), quiet.left.end());
  halfQuiet.right.insert(halfQuiet.right.end(), quiet.right.begin(), quiet.right.end());
  EXPECT_NEAR(measure(halfQuiet, 44100).loudness, -20.0, 0.5);
}

// The loop against the same music played twice through with nothing wrapped: the second time
// round is what a listener hears, tails of the end ringing into the start included.
TEST(MusicLoop, EqualsTheSecondTimeRound) {
  Json source = shippedSource();
  Json sections = Json::array();
  for (const auto& section : source["sections"]) {
    if (section["name"] == "window" || section["name"] == "rain") sections.push_back(section);
  }
  ASSERT_EQ(sections.size(), 2u);  // keys and bell leads, the bass and all three drums
  source["sections"] = sections;
  const Score score = parseScore(source);

  const Stereo loop = renderMix(score, Layout::loop);
  const Stereo twice = renderMix(score, Layout::twoPasses);
  const auto n = static_cast<std::size_t>(score.loopSamples);
  ASSERT_EQ(loop.left.size(), n);
  ASSERT_EQ(twice.left.size(), 2 * n);

  double worst = 0.0, carried = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    worst = std::max({worst, std::abs(double(loop.left[i]) - twice.left[n + i]),
                      std::abs(double(loop.right[i]) - twice.right[n + i])});
    // The first time round starts from silence; the loop does not.
    if (i < n / 20) carried = std::max(carried, std::abs(double(loop.left[i]) - twice.left[i]));
  }
  EXPECT_LT(worst, 1e-6);
  EXPECT_GT(carried, 1e-2) << "nothing rang on past the end, so the wrap went untested";
}

TEST(MusicLoop, ShippedTrackIsGentleCentredAndJoinsWithoutAStep) {
  const Score score = parseScore(shippedSource());
  Stereo mix = renderMix(score, Layout::loop);
  const double seconds = double(score.loopSamples) / score.sampleRate;
  EXPECT_GE(seconds, 150.0);
  EXPECT_LE(seconds, 270.0);

  const double gain = levelGain(measure(mix, score.sampleRate), score.master);
  scale(mix, gain);
  const Levels levels = measure(mix, score.sampleRate);
  EXPECT_LE(levels.peak, score.master.peak + 0.01);
  // Either at the loudness wanted or held back by the peak ceiling, and never loud.
  EXPECT_TRUE(std::abs(levels.loudness - score.master.loudness) < 0.1 ||
              levels.peak > score.master.peak - 0.05);
  EXPECT_LT(levels.loudness, -16.0);

  const std::int64_t bar = score.loopSamples / score.bars;
  for (const auto* channel : {&mix.left, &mix.right}) {
    double sum = 0.0, steps = 0.0;
    for (std::size_t i = 0; i < channel->size(); ++i) {
      sum += (*channel)[i];
      const double step = (*channel)[(i + 1) % channel->size()] - (*channel)[i];
      steps += step * step;
    }
    EXPECT_LT(std::abs(sum / double(channel->size())), 1e-4) << "offset";
    const double typicalStep = std::sqrt(steps / double(channel->size()));
    EXPECT_LT(std::abs(channel->front() - channel->back()), 4.0 * typicalStep) << "a click at the wrap";
    // No bar falls silent: a gap in a loop left playing for hours is heard as a fault.
    for (int b = 0; b < score.bars; ++b) {
      double squares = 0.0;
      for (std::int64_t i = b * bar; i < (b + 1) * bar; ++i) squares += double((*channel)[i]) * (*channel)[i];
      EXPECT_GT(gainToDb(std::sqrt(squares / double(bar))), -40.0) << "bar " << b + 1;
    }
  }
}

}  // namespace
}  // namespace nook::music
