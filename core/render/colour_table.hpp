#pragma once
// The colour table: one column per palette base and four rows, row k the colour at light level
// k. Built on the CPU from the palette, the day stage, the season's and weather's colour
// overrides and a factor for the darkest row; uploaded as a bases × 4 RGBA texture.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/palette.hpp"

namespace nook {

using Rgb = std::array<int, 3>;
Rgb parseHex(const std::string& hex);
std::string hexOf(const Rgb& c);
// Per channel round(a + (b − a)·t), clamped to 0 … 255, as a lower-case #rrggbb.
std::string mixHex(const std::string& a, const std::string& b, double t);

using ColourOverrides = std::map<std::string, std::string>;  // base name -> hex

// RGBA bytes, row by row (row 0 the darkest level), bases wide.
std::vector<std::uint8_t> buildColourTable(const Palette& palette, DayStage stage, const ColourOverrides& overrides,
                                           double row0Factor);

}  // namespace nook
