/*
 * Turns the palette's hex colours into the byte table, one base at a time. Each base first gets
 * one hex colour: the stage's own, else the override, else the base's own. That colour takes the
 * stage's outdoor factor where it applies, and is then scaled by each level's tint into the four
 * rows. Nothing is kept between calls.
 */
#include "render/colour_table.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace nook {

// Reads two hex digits at offsets 1, 3 and 5, so "#5ea444" gives 94, 164, 68. The string needs the
// leading # and six digits: a short one or a pair that starts with no hex digit makes substr or
// stoi throw.
Rgb parseHex(const std::string& hex) {
  auto channel = [&](int i) { return std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16); };
  return {channel(0), channel(1), channel(2)};
}

std::string hexOf(const Rgb& c) {
  static const char* digits = "0123456789abcdef";
  std::string out = "#";
  for (int x : c) {
    x = std::clamp(x, 0, 255);
    out += digits[x >> 4];
    out += digits[x & 15];
  }
  return out;
}

std::string mixHex(const std::string& a, const std::string& b, double t) {
  const Rgb x = parseHex(a), y = parseHex(b);
  Rgb m{};
  for (int i = 0; i < 3; ++i) m[i] = std::clamp(int(std::round(x[i] + (y[i] - x[i]) * t)), 0, 255);
  return hexOf(m);
}

namespace {

// Caps the upper end only, so factors must not be negative: 200 at 1.5 gives 300 and is cut to
// 255.
int scaled(int channel, double factor) { return std::min(255, int(std::round(channel * factor))); }

// The stage's own colour of a base: its `colors` entry, or for the two derived sky colours the
// half-way mix of their neighbours as the stage has them.
std::optional<std::string> stageColour(const Palette& palette, const TimeRecord& time, const std::string& name) {
  if (const auto* c = time.colors.find(name)) return *c;
  // A neighbour the stage leaves out falls back to its base colour. If neither exists there is no
  // derived colour, and the caller goes on to the override.
  auto read = [&](const std::string& n) -> std::optional<std::string> {
    if (const auto* c = time.colors.find(n)) return *c;
    if (auto i = palette.indexOf(n)) return palette.bases[*i].hex;
    return std::nullopt;
  };
  auto between = [&](const char* a, const char* b) -> std::optional<std::string> {
    auto x = read(a), y = read(b);
    if (!x || !y) return std::nullopt;
    return mixHex(*x, *y, 0.5);
  };
  if (name == "skyHigh") return between("skyTop", "skyMid");
  if (name == "skyHaze") return between("skyMid", "skyLow");
  return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> buildColourTable(const Palette& palette, DayStage stage, const ColourOverrides& overrides,
                                           double row0Factor) {
  const auto& time = palette.time(stage);
  const std::size_t n = palette.bases.size();
  std::vector<std::uint8_t> table(n * 4 * 4);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& base = palette.bases[i];
    const auto own = stageColour(palette, time, base.name);
    std::string hex = base.hex;
    if (own) hex = *own;
    else if (auto it = overrides.find(base.name); it != overrides.end()) hex = it->second;
    Rgb p = parseHex(hex);
    // A stage colour is already meant for that time of day, so only overrides and plain base
    // colours are multiplied here.
    if (base.outdoor && !own)
      for (int c = 0; c < 3; ++c) p[c] = scaled(p[c], time.outdoor[c]);
    for (int k = 0; k < 4; ++k) {
      std::uint8_t* out = &table[(k * n + i) * 4];
      for (int c = 0; c < 3; ++c) {
        // For an emissive base the factor is unused, but the outdoor factor above still counts.
        // Otherwise a channel of 184 with tint 0.25 and a row-0 factor of 0.65 gives 30.
        const double factor = base.emissive ? 1 : time.tints[k][c] * (k == 0 ? row0Factor : 1);
        out[c] = static_cast<std::uint8_t>(base.emissive ? p[c] : scaled(p[c], factor));
      }
      out[3] = 255;
    }
  }
  return table;
}

}  // namespace nook
