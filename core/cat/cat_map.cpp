#include "cat/cat_map.hpp"

#include <algorithm>
#include <cmath>

#include "cat/cat_rig.hpp"

#include "base/error.hpp"

namespace nook {

double groundHeight(const CatDescription& d, const std::string& surface, double x, double z) {
  const auto& m = d.places;
  if (surface == "floor") {
    if (std::hypot(x - m.CATBED.x, z - m.CATBED.z) < m.CATBED.outer) return m.CATBED.cushion;
    if (x >= m.RUG.x0 && x <= m.RUG.x1 && z >= m.RUG.z0 && z <= m.RUG.z1) return m.RUG.y;
    return m.FLOOR.y;
  }
  if (const double* y = m.SURFACE_Y.find(surface)) return *y;
  throw Error("cat surface " + surface + " is missing");
}

double footGroundHeight(const CatDescription& d, const std::string& surface, double x, double z) {
  const auto& b = d.places.CATBED;
  if (surface == "floor") {
    const double r = std::hypot(x - b.x, z - b.z);
    if (r >= b.inner && r < b.outer) return b.rim;
  }
  return groundHeight(d, surface, x, z);
}

double pawGroundHeight(const CatDescription& d, const std::string& surface, double x, double z, double heading) {
  const Vec3& r = d.tuning.RIG.paw;
  // Short of the ellipsoid's very edges, where it is thin enough to rest against a step.
  constexpr double kSole = 0.8;
  const double c = std::cos(heading), s = std::sin(heading);
  const std::array<std::array<double, 2>, 5> sole = {
      {{kPawAhead, 0}, {kPawAhead + kSole * r[0], 0}, {kPawAhead - kSole * r[0], 0}, {kPawAhead, kSole * r[2]},
       {kPawAhead, -kSole * r[2]}}};
  double top = footGroundHeight(d, surface, x, z);
  for (const auto& [f, side] : sole)
    top = std::min(top, footGroundHeight(d, surface, x + f * c - side * s, z + f * s + side * c));
  return top;
}

const CatPlace& placeByName(const CatDescription& d, const std::string& name) {
  if (const CatPlace* p = d.places.PLACES.find(name)) return *p;
  throw Error("cat place " + name + " is missing");
}

}  // namespace nook
