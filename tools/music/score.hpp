#pragma once
// The music loop's score: read from its JSON source and spelled out into timed notes.
//
// The source names chords, progressions (one chord a bar), per-bar patterns for the keys, the
// bass and the drums, melody phrases written bar by bar as "NOTE:BEATS" tokens, and sections that
// say which of these play for how many bars. Everything lands on a sample grid: the tempo must
// give a whole number of samples per beat, so the loop is a whole number of bars exactly.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace nook::music {

class ScoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Voice { keys, bell, pad, bass, kick, snare, hat };
inline constexpr int kVoiceCount = 7;
const char* voiceName(Voice voice);

struct Note {
  Voice voice = Voice::keys;
  std::int64_t start = 0;  // sample, may lie before 0 or past the loop: it wraps
  std::int64_t hold = 0;   // samples until the note is let go
  double midi = 60.0;      // pitch (unused by the drums)
  double velocity = 0.7;   // 0..1: loudness and brightness
  double gain = 1.0;       // section level
  double pan = 0.0;        // -1 left .. 1 right
  std::uint64_t seed = 0;  // the note's own noise and detuning
};

struct VoiceMix {
  double level = 1.0;
  double pan = 0.0;
  double spread = 0.0;  // how far pitch moves the note across the stereo field
  double reverb = 0.0;  // send to the room
};

struct ReverbSettings {
  double seconds = 2.5;  // decay to −60 dB
  double predelay = 0.02;
  double damping = 5000;  // Hz, where the tail darkens
  double level = 1.0;
};

struct TapeSettings {
  double wowCents = 4.0;
  double wowHz = 0.4;
  double driftCents = 3.0;
  double driftHz = 0.05;
  double flutterCents = 0.6;
  double flutterHz = 5.5;
  double drive = 1.3;
  double lowpass = 9500;  // Hz
  double highpass = 24;   // Hz
};

struct MasterSettings {
  double loudness = -18;  // LUFS target
  double peak = -3;       // dBFS ceiling
};

struct Score {
  std::string title;
  int sampleRate = 44100;
  double tempo = 70;
  int beatsPerBar = 4;
  std::int64_t samplesPerBeat = 0;
  int bars = 0;
  std::int64_t loopSamples = 0;
  std::uint64_t seed = 1;
  double tuning = 440;      // Hz of A4
  std::vector<Note> notes;  // in score order
  std::map<Voice, VoiceMix> mix;
  double padBrightnessCycle = 8;  // bars per swell of the pad's brightness
  ReverbSettings reverb;
  TapeSettings tape;
  MasterSettings master;
  std::vector<std::pair<std::string, int>> sections;  // name, first bar
};

// Throws ScoreError naming what in the source is wrong.
Score parseScore(const nlohmann::ordered_json& source);
Score loadScore(const std::string& path);

// "Db4" → 61; "A4" → 69. Throws ScoreError for anything else.
int parseNoteName(const std::string& name);

}  // namespace nook::music
