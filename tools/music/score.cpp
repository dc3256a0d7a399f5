/*
 * Turns a JSON score into a flat list of notes on a whole-sample grid, with the mix, reverb, tape
 * and master settings beside it. Text is first parsed into named chords, patterns and phrases, and
 * bad input stops the load with a ScoreError that says where it is. The sections then refer to
 * those names, and a Placer converts bar and beat to samples and gives each note its seed. Seeds
 * come from a running counter, so the order in which notes are added is part of the result. Notes
 * are stored in that order, not sorted by start.
 */
#include "score.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "det_math.hpp"

namespace nook::music {

using Json = nlohmann::ordered_json;

// voiceFromName searches with these strings, so they are also the spelling a score must use. A new
// voice needs a case here, or it could be found only under "?".
const char* voiceName(Voice voice) {
  switch (voice) {
    case Voice::keys: return "keys";
    case Voice::bell: return "bell";
    case Voice::pad: return "pad";
    case Voice::bass: return "bass";
    case Voice::kick: return "kick";
    case Voice::snare: return "snare";
    case Voice::hat: return "hat";
  }
  return "?";
}

namespace {

// Tries the enumerators as the integers 0 to kVoiceCount - 1, so the Voice values must stay
// contiguous from zero.
Voice voiceFromName(const std::string& name, const std::string& where) {
  for (int i = 0; i < kVoiceCount; ++i) {
    const auto voice = static_cast<Voice>(i);
    if (name == voiceName(voice)) return voice;
  }
  throw ScoreError(where + ": no voice named \"" + name + "\"");
}

// The result refers into the caller's JSON, which must outlive it; parseLibrary loops over such
// references directly.
const Json& field(const Json& object, const char* key, const std::string& where) {
  if (!object.is_object() || !object.contains(key)) {
    throw ScoreError(where + ": \"" + key + "\" is missing");
  }
  return object.at(key);
}

double number(const Json& value, const std::string& where) {
  if (!value.is_number()) throw ScoreError(where + ": a number was expected");
  return value.get<double>();
}

// Only a missing key gives the fallback. A key that is present but null or of the wrong type is an
// error, unlike in partOf, where null means silence. A parent that isn't an object counts as
// having no keys.
double numberOr(const Json& object, const char* key, double fallback, const std::string& where) {
  if (!object.is_object() || !object.contains(key)) return fallback;
  return number(object.at(key), where + "." + key);
}

std::string text(const Json& value, const std::string& where) {
  if (!value.is_string()) throw ScoreError(where + ": a string was expected");
  return value.get<std::string>();
}

// Pitches are MIDI numbers. The bass is kept apart from the tones because bass patterns measure
// their intervals from it.
struct Chord {
  int bass = 0;
  std::vector<int> tones;
};

// beat is the start counted from the bar line and beats is the length. Hits are filled by position
// from the JSON array, so swapping these doubles would compile and silently change the music.
struct KeysHit {
  double beat, beats, velocity;
};

struct BassHit {
  double beat;
  // Semitones above the chord's bass, negative for below.
  int interval;
  double beats, velocity;
};

struct DrumHit {
  Voice voice;
  double beat, velocity;
};

struct PhraseNote {
  // Counted from the start of the phrase; the lead's own offset and the section's first bar are
  // added when the phrase is placed.
  int bar;
  double beat, beats, velocity;
  int midi;
};

// Everything a section can refer to, by name.
struct Library {
  std::map<std::string, Chord> chords;
  std::map<std::string, std::vector<std::string>> progressions;
  std::map<std::string, std::vector<KeysHit>> keys;
  std::map<std::string, std::vector<BassHit>> bass;
  std::map<std::string, std::vector<DrumHit>> drums;
  std::map<std::string, std::vector<PhraseNote>> phrases;
  // Length of each phrase in bars. It can't be worked out from the notes, because a phrase may end
  // in a bar of rests, which stores none.
  std::map<std::string, int> phraseBars;
};

// Returns a reference into the map, so the map must outlive it. parseScore keeps pointers to such
// results while it lays out a section.
template <typename Map>
const typename Map::mapped_type& lookUp(const Map& map, const std::string& name, const char* kind,
                                        const std::string& where) {
  const auto found = map.find(name);
  if (found == map.end()) throw ScoreError(where + ": no " + kind + " named \"" + name + "\"");
  return found->second;
}

// The upper end is excluded: in a bar of 4, beat 4 is beat 0 of the next bar. Only starts are
// checked, so a hit may ring over the bar line. The negated test also refuses a value that is not
// a number.
void checkBeat(double beat, int beatsPerBar, const std::string& where) {
  if (!(beat >= 0.0 && beat < beatsPerBar)) {
    throw ScoreError(where + ": beat " + std::to_string(beat) + " lies outside the bar");
  }
}

int intervalFromName(const std::string& name, const std::string& where) {
  if (name == "root") return 0;
  if (name == "fifth") return 7;
  if (name == "octave") return 12;
  // The fifth of the chord taken an octave down: 7 - 12 = -5. Over a bass of 36 it gives 31.
  if (name == "below") return -5;
  throw ScoreError(where + ": \"" + name + "\" is not root, fifth, octave or below");
}

// One bar of a phrase: "r:0.5 F5:1.5 Db5:0.5:0.8" — note (or r for a rest), beats, and an
// optional velocity. The bar must add up to the whole bar, which catches most slips of the pen.
void parsePhraseBar(const std::string& bar, int barIndex, int beatsPerBar, std::vector<PhraseNote>& out,
                    const std::string& where) {
  std::istringstream words(bar);
  std::string token;
  // Each token starts where the one before it ended. In "r:0.5 F5:1.5 Db5:0.5:0.8" the rest puts
  // F5 at beat 0.5, and Db5 follows at 2.0 with velocity 0.8.
  double position = 0.0;
  while (words >> token) {
    std::vector<std::string> parts;
    std::stringstream pieces(token);
    std::string piece;
    while (std::getline(pieces, piece, ':')) parts.push_back(piece);
    if (parts.size() < 2 || parts.size() > 3) {
      throw ScoreError(where + ": \"" + token + "\" is not NOTE:BEATS or NOTE:BEATS:VELOCITY");
    }
    double beats = 0.0;
    double velocity = 0.7;
    try {
      beats = std::stod(parts[1]);
      if (parts.size() == 3) velocity = std::stod(parts[2]);
    } catch (const std::exception&) {
      throw ScoreError(where + ": \"" + token + "\" has no number where one belongs");
    }
    if (!(beats > 0.0)) throw ScoreError(where + ": \"" + token + "\" lasts no time");
    // A rest adds no note but still moves the position on. The note name is parsed outside the try
    // above, so a bad name keeps its own message.
    if (parts[0] != "r") {
      out.push_back({barIndex, position, beats, velocity, parseNoteName(parts[0])});
    }
    position += beats;
  }
  // The tolerance absorbs rounding in sums of decimals but not short triplets: three of 0.333333
  // miss a beat by 0.000001 and are refused, while three of 0.3333333333 pass.
  if (std::abs(position - beatsPerBar) > 1e-9) {
    std::ostringstream message;
    message << where << ": the bar adds up to " << position << " beats, not " << beatsPerBar;
    throw ScoreError(message.str());
  }
}

// All six tables must be present, though a table may be empty. Chords are read first because
// progressions are checked against them.
Library parseLibrary(const Json& source, int beatsPerBar) {
  Library lib;
  for (const auto& [name, chord] : field(source, "chords", "score").items()) {
    const std::string where = "chord \"" + name + "\"";
    Chord c;
    c.bass = parseNoteName(text(field(chord, "bass", where), where + ".bass"));
    for (const auto& tone : field(chord, "tones", where)) {
      c.tones.push_back(parseNoteName(text(tone, where + ".tones")));
    }
    if (c.tones.empty()) throw ScoreError(where + ": no tones");
    lib.chords[name] = c;
  }
  for (const auto& [name, chords] : field(source, "progressions", "score").items()) {
    const std::string where = "progression \"" + name + "\"";
    auto& list = lib.progressions[name];
    for (const auto& chord : chords) {
      const std::string chordName = text(chord, where);
      // Called only for its exception. It lets parseScore fetch chords later with a plain at().
      lookUp(lib.chords, chordName, "chord", where);
      list.push_back(chordName);
    }
    // parseScore takes the bar number modulo this length, so an empty list would divide by zero.
    if (list.empty()) throw ScoreError(where + ": no chords");
  }
  for (const auto& [name, hits] : field(source, "keys", "score").items()) {
    const std::string where = "keys pattern \"" + name + "\"";
    auto& list = lib.keys[name];
    for (const auto& hit : hits) {
      if (!hit.is_array() || hit.size() != 3) throw ScoreError(where + ": hits are [beat, beats, velocity]");
      list.push_back({number(hit[0], where), number(hit[1], where), number(hit[2], where)});
      checkBeat(list.back().beat, beatsPerBar, where);
    }
  }
  for (const auto& [name, hits] : field(source, "bass", "score").items()) {
    const std::string where = "bass pattern \"" + name + "\"";
    auto& list = lib.bass[name];
    for (const auto& hit : hits) {
      if (!hit.is_array() || hit.size() != 4) {
        throw ScoreError(where + ": hits are [beat, root|fifth|octave|below, beats, velocity]");
      }
      list.push_back({number(hit[0], where), intervalFromName(text(hit[1], where), where),
                      number(hit[2], where), number(hit[3], where)});
      checkBeat(list.back().beat, beatsPerBar, where);
    }
  }
  for (const auto& [name, kit] : field(source, "drums", "score").items()) {
    const std::string where = "drum pattern \"" + name + "\"";
    auto& list = lib.drums[name];
    // The drums of a kit are merged into one list, drum by drum and not by beat. ordered_json
    // keeps the order of the file, so moving a drum within the kit changes which seeds its notes
    // get.
    for (const auto& [drum, hits] : kit.items()) {
      const Voice voice = voiceFromName(drum, where);
      if (voice != Voice::kick && voice != Voice::snare && voice != Voice::hat) {
        throw ScoreError(where + ": \"" + drum + "\" is not a drum");
      }
      for (const auto& hit : hits) {
        if (!hit.is_array() || hit.size() != 2) throw ScoreError(where + ": hits are [beat, velocity]");
        list.push_back({voice, number(hit[0], where), number(hit[1], where)});
        checkBeat(list.back().beat, beatsPerBar, where);
      }
    }
  }
  for (const auto& [name, bars] : field(source, "phrases", "score").items()) {
    auto& list = lib.phrases[name];
    int barIndex = 0;
    for (const auto& bar : bars) {
      const std::string where = "phrase \"" + name + "\" bar " + std::to_string(barIndex + 1);
      parsePhraseBar(text(bar, where), barIndex, beatsPerBar, list, where);
      ++barIndex;
    }
    lib.phraseBars[name] = barIndex;
  }
  return lib;
}

// Places notes on the sample grid: swing moves the off-beat eighth later, and a little
// deterministic unevenness in time and velocity keeps the loop from sounding like a machine.
class Placer {
 public:
  // The jitter is converted to samples here, so the score's sample rate must be set before a
  // Placer is built. The score is held by reference and must outlive it.
  Placer(const Score& score, double swing, double jitterSeconds, double jitterVelocity)
      : score_(score),
        swing_(swing),
        jitter_(jitterSeconds * score.sampleRate),
        jitterVelocity_(jitterVelocity) {}

  // Swing stretches the first half of each beat and squeezes the second, leaving whole beats in
  // place. With swing 0.6, beat 0.25 lands at 0.3, 0.5 at 0.6 and 0.75 at 0.8; with 0.5 nothing
  // moves. The beat may run past the bar, since whole beats are simply added up, so note ends can
  // be passed in as they are.
  std::int64_t at(int bar, double beat) const {
    const double whole = std::floor(beat);
    const double part = beat - whole;
    const double swung = part < 0.5 ? part * 2.0 * swing_ : swing_ + (part - 0.5) * 2.0 * (1.0 - swing_);
    const auto beats = static_cast<std::int64_t>(bar) * score_.beatsPerBar + static_cast<std::int64_t>(whole);
    return beats * score_.samplesPerBeat +
           static_cast<std::int64_t>(std::floor(swung * static_cast<double>(score_.samplesPerBeat) + 0.5));
  }

  // Replaces the note's seed, then shifts start and velocity. The counter also advances for notes
  // that aren't humanized, so adding or removing any note changes the seeds of those after it.
  void add(Score& score, Note note, bool humanize = true) {
    note.seed = mixSeed(score.seed, counter_++);
    if (humanize) {
      Random random(note.seed ^ 0xA5A5A5A5ull);
      // Moves the note without changing its length, so its end shifts too. floor(x + 0.5) rounds
      // to the nearest sample on both sides of zero, where a bare cast would pull towards zero.
      // The time is drawn before the velocity; swapping the two draws would change the output.
      note.start += static_cast<std::int64_t>(std::floor(random.signedUnit() * jitter_ + 0.5));
      note.velocity *= 1.0 + jitterVelocity_ * random.signedUnit();
    }
    // Comes after the unevenness, which can push a loud note past 1.
    note.velocity = std::clamp(note.velocity, 0.0, 1.0);
    note.pan = std::clamp(note.pan, -1.0, 1.0);
    score.notes.push_back(note);
  }

 private:
  const Score& score_;
  double swing_;
  double jitter_;
  double jitterVelocity_;
  std::uint64_t counter_ = 0;
};

struct PartLevel {
  std::string pattern;
  double level = 0.0;
};

// "keys": {"pattern": "lilt", "level": 0.8}, or absent/null for silence.
bool partOf(const Json& section, const char* key, PartLevel& out, const std::string& where) {
  if (!section.contains(key) || section.at(key).is_null()) return false;
  const Json& part = section.at(key);
  const std::string here = where + "." + key;
  out.pattern = text(field(part, "pattern", here), here + ".pattern");
  out.level = numberOr(part, "level", 1.0, here);
  // A level of zero or less counts as silence, and the caller then doesn't look the pattern up.
  // The pattern field itself is still required.
  return out.level > 0.0;
}

}  // namespace

// Gives MIDI numbers, with C4 as 60. Db4 is 2 - 1 + 12 * 5 = 61 and A4 is 9 + 60 = 69. Accidentals
// can be repeated and don't change the octave digit, so Cb4 is 59, the same key as B3. The octave
// is a single digit from 0 to 8.
int parseNoteName(const std::string& name) {
  static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') {
    throw ScoreError("\"" + name + "\" is not a note name like Db4");
  }
  int pitch = kSteps[name[0] - 'A'];
  std::size_t i = 1;
  for (; i < name.size() && (name[i] == 'b' || name[i] == '#'); ++i) pitch += name[i] == '#' ? 1 : -1;
  const std::string octave = name.substr(i);
  if (octave.empty() || octave.size() > 1 || octave[0] < '0' || octave[0] > '8') {
    throw ScoreError("\"" + name + "\" is not a note name like Db4");
  }
  return pitch + 12 * (octave[0] - '0' + 1);
}

// Timing is settled first, then the library, then the mix, and the sections last, because each
// step uses the ones before it.
Score parseScore(const Json& source) {
  Score score;
  score.title = source.value("title", std::string());
  score.sampleRate = static_cast<int>(number(field(source, "sampleRate", "score"), "sampleRate"));
  score.tempo = number(field(source, "tempo", "score"), "tempo");
  score.beatsPerBar = static_cast<int>(number(field(source, "beatsPerBar", "score"), "beatsPerBar"));
  score.seed = static_cast<std::uint64_t>(number(field(source, "seed", "score"), "seed"));
  if (score.sampleRate != 44100 && score.sampleRate != 48000) {
    throw ScoreError("sampleRate: 44100 or 48000");
  }
  if (score.beatsPerBar < 2 || score.beatsPerBar > 7) throw ScoreError("beatsPerBar: 2 to 7");
  const double perBeat = score.sampleRate * 60.0 / score.tempo;
  score.samplesPerBeat = static_cast<std::int64_t>(std::floor(perBeat + 0.5));
  // A whole number of samples per beat keeps bars and the loop length exact, with no rounding to
  // build up. At 48000, a tempo of 75 gives 38400 and passes; 70 gives about 41142.86 and is
  // refused.
  if (!(score.tempo > 0.0) || std::abs(perBeat - static_cast<double>(score.samplesPerBeat)) > 1e-9) {
    std::ostringstream message;
    message << "tempo: " << score.tempo << " beats a minute give " << perBeat
            << " samples a beat; choose a tempo that gives a whole number";
    throw ScoreError(message.str());
  }
  const double swing = numberOr(source, "swing", 0.5, "score");
  // Swing is the point in the beat where the off-beat eighth falls: 0.5 is halfway, and about
  // 0.667 gives a triplet feel.
  if (swing < 0.5 || swing > 0.75) throw ScoreError("swing: 0.5 (straight) to 0.75");
  const double tuning = numberOr(source, "tuning", 440.0, "score");
  const Json humanize = source.value("humanize", Json::object());
  const double keysRoll = numberOr(source, "keysRoll", 0.0, "score") * score.sampleRate;
  score.padBrightnessCycle = numberOr(source, "padBrightnessCycle", 8, "score");

  const Library lib = parseLibrary(source, score.beatsPerBar);
  Placer place(score, swing, numberOr(humanize, "seconds", 0.0, "humanize"),
               numberOr(humanize, "velocity", 0.0, "humanize"));

  // Mix settings come first: note pans depend on them.
  for (int i = 0; i < kVoiceCount; ++i) score.mix[static_cast<Voice>(i)] = VoiceMix{};
  if (source.contains("voices")) {
    for (const auto& [name, mix] : source.at("voices").items()) {
      const std::string where = "voices." + name;
      VoiceMix& m = score.mix[voiceFromName(name, "voices")];
      // The current value is the fallback, so a voice may set one field and keep the defaults for
      // the rest.
      m.level = numberOr(mix, "level", m.level, where);
      m.pan = numberOr(mix, "pan", m.pan, where);
      m.spread = numberOr(mix, "spread", m.spread, where);
      m.reverb = numberOr(mix, "reverb", m.reverb, where);
    }
  }
  // A missing block becomes an empty object, and each setting then keeps the default it already
  // has in the score.
  const Json reverb = source.value("reverb", Json::object());
  score.reverb.seconds = numberOr(reverb, "seconds", score.reverb.seconds, "reverb");
  score.reverb.predelay = numberOr(reverb, "predelay", score.reverb.predelay, "reverb");
  score.reverb.damping = numberOr(reverb, "damping", score.reverb.damping, "reverb");
  score.reverb.level = numberOr(reverb, "level", score.reverb.level, "reverb");
  const Json tape = source.value("tape", Json::object());
  TapeSettings& t = score.tape;
  t.wowCents = numberOr(tape, "wowCents", t.wowCents, "tape");
  t.wowHz = numberOr(tape, "wowHz", t.wowHz, "tape");
  t.driftCents = numberOr(tape, "driftCents", t.driftCents, "tape");
  t.driftHz = numberOr(tape, "driftHz", t.driftHz, "tape");
  t.flutterCents = numberOr(tape, "flutterCents", t.flutterCents, "tape");
  t.flutterHz = numberOr(tape, "flutterHz", t.flutterHz, "tape");
  t.drive = numberOr(tape, "drive", t.drive, "tape");
  t.lowpass = numberOr(tape, "lowpass", t.lowpass, "tape");
  t.highpass = numberOr(tape, "highpass", t.highpass, "tape");
  const Json master = source.value("master", Json::object());
  score.master.loudness = numberOr(master, "loudness", score.master.loudness, "master");
  score.master.peak = numberOr(master, "peak", score.master.peak, "master");

  // Spreads pitches around middle C: two octaves up adds the full spread. With pan 0 and spread
  // 0.4, note 72 sits at 0.2. The result may leave the range -1 to 1; Placer::add clamps it.
  auto panFor = [&](Voice voice, int midi) {
    const VoiceMix& m = score.mix.at(voice);
    return m.pan + m.spread * (midi - 60) / 24.0;
  };
  const std::int64_t bar = score.samplesPerBeat * score.beatsPerBar;

  int firstBar = 0;
  int sectionIndex = 0;
  for (const auto& section : field(source, "sections", "score")) {
    ++sectionIndex;
    const std::string name = section.value("name", std::string());
    const std::string where = "section " + std::to_string(sectionIndex) + " (\"" + name + "\")";
    const int bars = static_cast<int>(number(field(section, "bars", where), where + ".bars"));
    if (bars < 1) throw ScoreError(where + ": bars must be at least 1");
    const auto& progression =
        lookUp(lib.progressions, text(field(section, "progression", where), where + ".progression"),
               "progression", where);
    score.sections.emplace_back(name, firstBar);

    const double padLevel = numberOr(section, "pad", 0.0, where);
    PartLevel keys, bass, drums;
    const bool hasKeys = partOf(section, "keys", keys, where);
    const bool hasBass = partOf(section, "bass", bass, where);
    const bool hasDrums = partOf(section, "drums", drums, where);
    // These point into lib, which is const and lives to the end of the function. Null means the
    // part is silent in this section.
    const auto* keysHits = hasKeys ? &lookUp(lib.keys, keys.pattern, "keys pattern", where) : nullptr;
    const auto* bassHits = hasBass ? &lookUp(lib.bass, bass.pattern, "bass pattern", where) : nullptr;
    const auto* drumHits = hasDrums ? &lookUp(lib.drums, drums.pattern, "drum pattern", where) : nullptr;

    for (int b = 0; b < bars; ++b) {
      const int absBar = firstBar + b;
      // The progression starts afresh with each section and repeats to fill it: with 4 chords, the
      // sixth bar (b = 5) takes the second chord.
      const Chord& chord = lib.chords.at(progression[b % progression.size()]);
      if (padLevel > 0.0) {
        std::vector<int> padTones = chord.tones;
        padTones.push_back(chord.bass + 12);
        for (int tone : padTones) {
          // Pads skip the unevenness so that each bar's pad ends on the exact sample where the
          // next bar begins.
          place.add(score,
                    {Voice::pad, place.at(absBar, 0), bar, double(tone), 0.6, padLevel,
                     panFor(Voice::pad, tone), 0},
                    false);
        }
      }
      if (keysHits) {
        for (const KeysHit& hit : *keysHits) {
          const std::int64_t start = place.at(absBar, hit.beat);
          // Both ends go through the swing, so the length follows it: at swing 0.6, half a beat
          // from 0.5 runs from 0.6 to 1.0 and lasts 0.4 of a beat.
          const std::int64_t hold = place.at(absBar, hit.beat + hit.beats) - start;
          for (std::size_t i = 0; i < chord.tones.size(); ++i) {
            const int tone = chord.tones[i];
            // Each tone starts a little after the one before it, in the order the chord lists
            // them. The delay is taken off the hold, so before the unevenness all tones end
            // together. Each is also 5% of the hit's velocity softer than the last.
            const auto roll = static_cast<std::int64_t>(std::floor(keysRoll * double(i) + 0.5));
            place.add(score,
                      {Voice::keys, start + roll, hold - roll, double(tone),
                       hit.velocity * (1.0 - 0.05 * double(i)), keys.level, panFor(Voice::keys, tone), 0});
          }
        }
      }
      if (bassHits) {
        for (const BassHit& hit : *bassHits) {
          const std::int64_t start = place.at(absBar, hit.beat);
          const int tone = chord.bass + hit.interval;
          place.add(score, {Voice::bass, start, place.at(absBar, hit.beat + hit.beats) - start, double(tone),
                            hit.velocity, bass.level, panFor(Voice::bass, tone), 0});
        }
      }
      if (drumHits) {
        for (const DrumHit& hit : *drumHits) {
          // Drum hits carry no length or pitch, and with no pitch to spread they take the voice's
          // pan directly.
          place.add(score, {hit.voice, place.at(absBar, hit.beat), 0, 0.0, hit.velocity, drums.level,
                            score.mix.at(hit.voice).pan, 0});
        }
      }
    }

    if (section.contains("lead")) {
      int leadIndex = 0;
      for (const auto& lead : section.at("lead")) {
        const std::string here = where + ".lead[" + std::to_string(leadIndex++) + "]";
        const std::string phraseName = text(field(lead, "phrase", here), here + ".phrase");
        const auto& phrase = lookUp(lib.phrases, phraseName, "phrase", here);
        const Voice voice = voiceFromName(text(field(lead, "voice", here), here + ".voice"), here);
        if (voice != Voice::keys && voice != Voice::bell) throw ScoreError(here + ": leads are keys or bell");
        const int offset = static_cast<int>(numberOr(lead, "bar", 0, here));
        const int octave = static_cast<int>(numberOr(lead, "octave", 0, here));
        const double level = numberOr(lead, "level", 1.0, here);
        // Keeps the whole phrase inside its section: 2 bars at offset 6 fit a section of 8, but
        // offset 7 does not.
        if (offset < 0 || offset + lib.phraseBars.at(phraseName) > bars) {
          throw ScoreError(here + ": the phrase runs past the section's end");
        }
        for (const PhraseNote& n : phrase) {
          const int absBar = firstBar + offset + n.bar;
          const std::int64_t start = place.at(absBar, n.beat);
          const double endBeat = n.beat + n.beats;
          // Carries an end on or past the bar line into the next bar. In a bar of 4, a note at
          // beat 3 lasting 1 ends at beat 0 of the bar after.
          const std::int64_t end =
              place.at(absBar + static_cast<int>(std::floor(endBeat / score.beatsPerBar)),
                       std::fmod(endBeat, score.beatsPerBar));
          // The octave shift comes before panning, so a transposed lead is panned by the pitch
          // that sounds.
          const int tone = n.midi + 12 * octave;
          place.add(score,
                    {voice, start, end - start, double(tone), n.velocity, level, panFor(voice, tone), 0});
        }
      }
    }
    firstBar += bars;
  }
  // Each section adds at least one bar, so zero here means that the list was empty.
  if (firstBar == 0) throw ScoreError("score: no sections");
  score.bars = firstBar;
  score.loopSamples = bar * firstBar;
  score.tuning = tuning;
  return score;
}

Score loadScore(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw ScoreError(path + ": cannot be read");
  Json source;
  try {
    source = Json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    // Only syntax errors are caught and given the path here; a ScoreError from parseScore passes
    // through with its own message.
    throw ScoreError(path + ": not JSON: " + e.what());
  }
  return parseScore(source);
}

}  // namespace nook::music
