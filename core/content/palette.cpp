#include "content/palette.hpp"

namespace nook {
using namespace schema;

std::optional<std::size_t> Palette::indexOf(const std::string& name) const {
  auto it = index.find(name);
  if (it == index.end()) return std::nullopt;
  return it->second;
}

std::size_t paletteColourCount(const std::vector<BaseColour>& bases) {
  std::size_t n = 0;
  for (const auto& b : bases) n += b.emissive ? 1 : 4;
  return n;
}

const Schema<Palette>& paletteSchema() {
  static const Schema<Palette> schema = [] {
    Schema<BaseColour> base = object<BaseColour>()
                                  .field("name", &BaseColour::name, types::colourName())
                                  .field("hex", &BaseColour::hex, types::hexColour())
                                  .field("emissive", &BaseColour::emissive, boolean(), false)
                                  .field("outdoor", &BaseColour::outdoor, boolean(), false)
                                  .build();
    Schema<std::vector<BaseColour>> bases =
        refine<std::vector<BaseColour>>(arrayOf(base, 1), [](const auto& list, Context& c) {
          const auto n = paletteColourCount(list);
          if (n > kMaxPaletteColours) c.report("custom", "palette needs " + std::to_string(n) + " colours");
        });
    Schema<SunLight> sun = object<SunLight>().field("power", &SunLight::power, nonNegativeNumber()).build();
    Schema<TimeRecord> time = object<TimeRecord>()
                                  .field("ambient", &TimeRecord::ambient, nonNegativeNumber())
                                  .field("sun", &TimeRecord::sun, sun)
                                  .field("stars", &TimeRecord::stars, boolean())
                                  .field("outdoor", &TimeRecord::outdoor, types::vec3())
                                  .field("tints", &TimeRecord::tints, tupleOf<Vec3, 4>(types::vec3()))
                                  .field("colors", &TimeRecord::colors, mapOf(colourNameKey(), types::hexColour()))
                                  .build();
    Schema<Lighting> lighting = object<Lighting>()
                                    .field("power", &Lighting::power, number())
                                    .field("reach", &Lighting::reach, positiveNumber())
                                    .field("wrap", &Lighting::wrap, number())
                                    .field("blocked", &Lighting::blocked, number())
                                    .field("edge", &Lighting::edge, positiveNumber())
                                    .field("bias", &Lighting::bias, number())
                                    .build();
    Schema<Palette> fields = object<Palette>()
                                 .field("bases", &Palette::bases, bases)
                                 .field("times", &Palette::times, fixedKeys(kDayStageNames, time))
                                 .field("lighting", &Palette::lighting, lighting)
                                 .field("defaultTime", &Palette::defaultTime, types::dayStage())
                                 .build();
    return transform<Palette, Palette>(
        fields,
        [](Palette p) {
          for (std::size_t i = 0; i < p.bases.size(); ++i) p.index.emplace(p.bases[i].name, i);
          return p;
        },
        [](const Palette& p) { return p; });
  }();
  return schema;
}

}  // namespace nook
