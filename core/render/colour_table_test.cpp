// The colour table: tints, emissive bases, stage colours over season and weather colours, the
// derived sky colours, outdoor factors and the darkest row's factor.
#include "render/colour_table.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace nook {
namespace {

const Palette& shipped() {
  static const Palette palette = [] {
    std::ifstream in(std::string(NOOK_SOURCE_DIR) + "/content/palette.json");
    return schema::validate(paletteSchema(),
                            parseJson(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())));
  }();
  return palette;
}

Rgb at(const std::vector<std::uint8_t>& table, const Palette& p, const std::string& name, int level) {
  const std::size_t i = *p.indexOf(name);
  const std::uint8_t* c = &table[(level * p.bases.size() + i) * 4];
  EXPECT_EQ(c[3], 255);
  return {c[0], c[1], c[2]};
}

Rgb tinted(const std::string& hex, const Vec3& tint, double factor = 1) {
  const Rgb c = parseHex(hex);
  Rgb out{};
  for (int i = 0; i < 3; ++i) out[i] = std::min(255, int(std::round(c[i] * tint[i] * factor)));
  return out;
}

TEST(ColourTable, MixingHexColours) {
  EXPECT_EQ(mixHex("#000000", "#ffffff", 0.5), "#808080");
  EXPECT_EQ(mixHex("#9a9284", "#2e2c34", 0.3), "#7a736c");
  EXPECT_EQ(mixHex("#102030", "#102030", 0.7), "#102030");
  EXPECT_EQ(mixHex("#000000", "#ffffff", 2), "#ffffff");
}

TEST(ColourTable, TintsEmissiveAndTheDarkestRow) {
  const auto& p = shipped();
  const auto table = buildColourTable(p, DayStage::night, {}, 0.65);
  const auto& tints = p.time(DayStage::night).tints;
  EXPECT_EQ(at(table, p, "plaster", 0), tinted("#b89878", tints[0], 0.65));
  for (int k = 1; k < 4; ++k) EXPECT_EQ(at(table, p, "plaster", k), tinted("#b89878", tints[k])) << k;
  // An emissive base shows one colour at every level, whatever the row-0 factor.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(at(table, p, "litWindow", k), parseHex("#e8b850")) << k;
  EXPECT_EQ(table.size(), p.bases.size() * 16);
}

TEST(ColourTable, StageColoursWinOverSeasonAndWeather) {
  const auto& p = shipped();
  const ColourOverrides overrides = {{"roof", "#f6f8ff"}, {"treeLeaf", "#c08040"}, {"pave", "#7a7374"}};
  const auto day = buildColourTable(p, DayStage::day, overrides, 1);
  EXPECT_EQ(at(day, p, "roof", 2), parseHex("#5a6478"));  // the day's own roof colour
  // Outdoor bases without a stage colour take the override, then the stage's outdoor factor.
  const auto& day_ = p.time(DayStage::day);
  EXPECT_EQ(at(day, p, "treeLeaf", 1), tinted("#c08040", day_.outdoor));
  const auto night = buildColourTable(p, DayStage::night, overrides, 1);
  EXPECT_EQ(at(night, p, "roof", 0), parseHex("#f6f8ff"));  // night has no roof colour: snow shows
  EXPECT_EQ(at(night, p, "pave", 3), tinted("#7a7374", p.time(DayStage::night).outdoor));
}

TEST(ColourTable, DerivedSkyColoursFollowTheStage) {
  const auto& p = shipped();
  const auto dawn = buildColourTable(p, DayStage::dawn, {}, 1);
  EXPECT_EQ(at(dawn, p, "skyHigh", 0), parseHex(mixHex("#1e2a5a", "#3a4a86", 0.5)));
  EXPECT_EQ(at(dawn, p, "skyHaze", 3), parseHex(mixHex("#3a4a86", "#9a7aa6", 0.5)));
  // Night gives no sky colours: the derived ones mix the bases themselves.
  const auto night = buildColourTable(p, DayStage::night, {}, 1);
  EXPECT_EQ(at(night, p, "skyHigh", 1), parseHex(mixHex("#121a38", "#1c2a58", 0.5)));
}

}  // namespace
}  // namespace nook
