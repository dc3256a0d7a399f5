#include "render/sky_dome.hpp"

#include <cmath>

namespace nook {

namespace {

// The noise's z step of cirrus is written 555.6 in the sky program; wrapping at that same step
// keeps the pattern seamless.
constexpr std::array<CloudLayer, 4> kLayers = {{{3500, 900, 900, 1},
                                                {1800, 2600, 2600, 1},
                                                {9000, 5000, 555.6, 0.5},
                                                {2200, 1500, 1500, 1}}};

// Below this cover the sky program draws no cloud.
constexpr float kNoCover = 0.01f;

double wrapped(double x, double period) {
  const double r = std::fmod(x, period);
  return r < 0 ? r + period : r;
}

}  // namespace

const CloudLayer& cloudLayer(CloudKind kind) { return kLayers[static_cast<int>(kind)]; }

SkyDome::SkyDome(const Palette& palette) {
  auto index = [&](const char* name) {
    const auto i = palette.indexOf(name);
    return i ? float(*i) / 255 : 0.f;
  };
  auto& u = uniforms_;
  u.top = index("skyTop");
  u.high = index("skyHigh");
  u.mid = index("skyMid");
  u.haze = index("skyHaze");
  u.low = index("skyLow");
  u.sun = index("sun");
  u.moon = index("moon");
  u.star = index("star");
  u.cloud = index("cloud");
  u.cloudShade = index("cloudShade");
  u.cloudDark = index("cloudDark");
}

void SkyDome::update(const SkyState* sky, bool stars, const Vec3& camera, const WeatherRecord* weather) {
  auto& u = uniforms_;
  u.position = camera;
  if (!sky) return;
  u.sunDir = toRenderer(normalize(sky->sun.dir));
  u.moonDir = toRenderer(normalize(sky->moon.dir));
  u.moonLit = float(sky->moon.lit);
  u.stars = stars ? 1.f : 0.f;
  u.cover = weather ? float(weather->cover) : 0.f;
  const CloudKind kind = weather ? weather->clouds : CloudKind::cumulus;
  u.cloudType = float(static_cast<int>(kind));
  // The layer is sampled behind the offset, so the pattern travels with the wind: the offset is
  // (x, z) in the room frame, (x, −z) in the renderer's.
  // Without cover no cloud shows anywhere, so their drift is left out: it would change the
  // uniforms, and so redraw the sky, in every frame for nothing.
  const Vec2 o = u.cover < kNoCover ? Vec2{} : offset(kind);
  u.cloudOffset = {-o[0], o[1]};
}

void SkyDome::drift(const Vec3& wind, double dt) {
  for (int k = 0; k < 4; ++k) {
    const CloudLayer& layer = kLayers[k];
    const double a = kCloudDrift * layer.drift * dt;
    auto& o = offsets_[k];
    o[0] = wrapped(o[0] + wind[0] * a, kCloudPeriod * layer.scale);
    o[1] = wrapped(o[1] + wind[2] * a, kCloudPeriod * layer.along);
  }
}

void SkyDome::still() { offsets_ = {}; }

MeshData buildSkySphere() {
  MeshData mesh;
  mesh.vertices.reserve(std::size_t(kSkyAround + 1) * (kSkyUp + 1) * kVertexFloats);
  for (int j = 0; j <= kSkyUp; ++j) {
    const double phi = -kPi / 2 + kPi * j / kSkyUp;
    for (int i = 0; i <= kSkyAround; ++i) {
      const double theta = 2 * kPi * i / kSkyAround;
      const Vec3 d{std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta)};
      const float v[kVertexFloats] = {float(d[0] * kSkyRadius), float(d[1] * kSkyRadius), float(d[2] * kSkyRadius),
                                      float(-d[0]), float(-d[1]), float(-d[2]),
                                      float(double(i) / kSkyAround), float(double(j) / kSkyUp),
                                      0.f, 0.f, 0.f, 0.f};
      mesh.vertices.insert(mesh.vertices.end(), v, v + kVertexFloats);
    }
  }
  const std::uint32_t row = kSkyAround + 1;
  for (std::uint32_t j = 0; j < std::uint32_t(kSkyUp); ++j)
    for (std::uint32_t i = 0; i < std::uint32_t(kSkyAround); ++i) {
      const std::uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
      mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
    }
  return mesh;
}

}  // namespace nook
