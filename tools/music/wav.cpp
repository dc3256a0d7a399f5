/*
 * Builds a WAV image in memory, a 44-byte header followed by the samples, and separately writes
 * any byte buffer to disk by way of a temporary file.
 */
#include "wav.hpp"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace nook::music {

namespace {

// Shifting puts the low byte first whatever the host's byte order: 44100 becomes 44 AC 00 00 in
// hex.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> wavBytes(const std::vector<std::int16_t>& interleaved, int channels,
                                   int sampleRate) {
  const auto dataBytes = static_cast<std::uint32_t>(interleaved.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  // Counts what follows this field: the 44 header bytes less the first 8, plus the data.
  put32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, static_cast<std::uint16_t>(channels));
  put32(out, static_cast<std::uint32_t>(sampleRate));
  // Bytes per second: 44100 Hz stereo gives 176400, in frames of 4 bytes.
  put32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
  put16(out, static_cast<std::uint16_t>(channels * 2));
  put16(out, 16);
  putTag(out, "data");
  put32(out, dataBytes);
  for (std::int16_t s : interleaved) put16(out, static_cast<std::uint16_t>(s));
  return out;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = path + ".part";
  {
    // The inner scope closes the stream before the rename, which on POSIX replaces an existing
    // target in one step.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(temporary + ": cannot be written");
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    throw std::runtime_error(path + ": cannot be replaced");
  }
}

}  // namespace nook::music
