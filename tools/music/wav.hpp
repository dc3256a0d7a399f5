#pragma once
// RIFF WAVE files of 16-bit PCM, the encoder's input.
#include <cstdint>
#include <string>
#include <vector>

namespace nook::music {

std::vector<std::uint8_t> wavBytes(const std::vector<std::int16_t>& interleaved, int channels,
                                   int sampleRate);

// Writes through a temporary file, so an interrupted build leaves no half file behind.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace nook::music
