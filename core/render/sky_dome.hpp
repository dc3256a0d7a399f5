#pragma once
// The sky dome: a sphere around the camera, seen from inside, that the sky program paints with
// the day stage's sky colours, the sun and the moon of the sky state, stars in the dark stages
// and the applied weather's clouds. This is its state on the CPU side: the palette colours it
// paints with, the values its uniforms take at each update, and each cloud kind's drift. The
// scene owns the sphere's GPU mesh and draws it first, writing no depth.
#include <array>

#include "base/math.hpp"
#include "content/palette.hpp"
#include "render/geometry.hpp"
#include "world/sky.hpp"
#include "world/weather_record.hpp"

namespace nook {

inline constexpr double kSkyRadius = 8000;
inline constexpr int kSkyAround = 48;
inline constexpr int kSkyUp = 24;
// Cloud offset per m/s of wind per second, before the kind's own factor.
inline constexpr double kCloudDrift = 40;
// Lattice steps of the cloud noise's first octave before the pattern repeats.
inline constexpr double kCloudPeriod = 256;

struct CloudLayer {
  double height;   // of the layer above the camera
  double scale;    // layer units per noise step along x
  double along;    // layer units per noise step along z (the scale over the stretch)
  double drift;    // share of the common drift
};
// By kind: cumulus, stratus, cirrus, storm.
const CloudLayer& cloudLayer(CloudKind kind);

// What the sky program's uniforms take, in the renderer frame.
struct SkyUniforms {
  // Palette indices / 255 (0 for a base the palette lacks).
  float top = 0, high = 0, mid = 0, haze = 0, low = 0, sun = 0, moon = 0, star = 0;
  float cloud = 0, cloudShade = 0, cloudDark = 0;
  // Below the horizon until the first sky state.
  Vec3 sunDir{0, -1, 0}, moonDir{0, -1, 0};
  float moonLit = 0, stars = 0, cover = 0, cloudType = 0;
  Vec2 cloudOffset{};
  Vec3 position{};  // the dome's centre: the camera's
  bool operator==(const SkyUniforms&) const = default;
};

class SkyDome {
 public:
  explicit SkyDome(const Palette& palette);

  // Moves the dome to the camera (renderer frame) and takes the sun, the moon, the stars flag of
  // the current day stage and the applied weather's cover and cloud kind (none: clear, cumulus).
  // Without a sky state only the dome's position changes.
  void update(const SkyState* sky, bool stars, const Vec3& camera, const WeatherRecord* weather);
  // Each kind's offset follows the wind (room frame, m/s) for dt seconds, wrapping at one period
  // of its noise so the pattern never jumps.
  void drift(const Vec3& windRoom, double dt);
  // Every offset back to the start (on pause).
  void still();

  const SkyUniforms& uniforms() const { return uniforms_; }
  // A kind's offset (room frame x, z).
  Vec2 offset(CloudKind kind) const { return offsets_[static_cast<int>(kind)]; }

 private:
  SkyUniforms uniforms_;
  std::array<Vec2, 4> offsets_{};
};

// The dome's sphere in the renderer frame: kSkyAround × kSkyUp segments of radius kSkyRadius.
MeshData buildSkySphere();

}  // namespace nook
