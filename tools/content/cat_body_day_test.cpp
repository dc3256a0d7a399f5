// A day of the cat's body, seen the way a person sees it: from a few seeds, 24 hours of cat time
// in ticks of 1/30 s, the body model of every tick. No leg or tail part sinks below the ground
// under it or into a solid top of the furniture (the bed, the desk, the sill), no body value and
// no paw or joint moves faster than a bound outside the jumps, no paw skates along its ground,
// and the cat sleeps in its basket.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "cat/cat.hpp"
#include "cat/cat_map.hpp"
#include "content/json.hpp"

namespace nook::content {
namespace {

const CatDescription& cat() {
  static const CatDescription d = [] {
    std::ifstream in(std::filesystem::path(NOOK_SOURCE_DIR) / "content" / "cat.json");
    return schema::validate(catDescriptionSchema(), parseJson(std::string(std::istreambuf_iterator<char>(in), {})));
  }();
  return d;
}

// The solid tops of the shipped room's furniture the cat stands on: a rectangle in x and z and
// the slab between `top` and `bottom` (content y, downward). Under the bed's frame is open.
struct Top {
  const char* id;
  double x0, x1, z0, z1, top, bottom;
};
constexpr std::array<Top, 3> kTops = {{{"bed", 28, 64, 55.4, 97.5, 23, 36},
                                       {"desk", -34, 14, 82, 99.5, 22, 24},
                                       {"sill", -26, 10, 95, 106, 16, 18.5}}};

// How far an ellipsoid reaches from its centre along a content axis.
double reach(const CatPrim& p, int axis) {
  double s = 0;
  for (int i = 0; i < 3; ++i) s += std::pow(p.axes[i][axis] * p.r[i], 2);
  return std::sqrt(s);
}

// How deep an ellipsoid lies in the floor under its centre (with the rug, and the basket's
// cushion and rim; its wall slants in to 0.4 inside the rim at the floor) or in a solid top: for
// a top, the least of its overlaps from above, below and the four sides, taking the ellipsoid
// by its bounding box.
double depth(const CatPrim& p) {
  const Basket& b = cat().places.CATBED;
  const double r = std::hypot(p.c[0] - b.x, p.c[2] - b.z);
  const double floor = r >= b.inner && r < b.outer - 0.4 ? b.rim : groundHeight(cat(), "floor", p.c[0], p.c[2]);
  const double rx = reach(p, 0), ry = reach(p, 1), rz = reach(p, 2);
  double d = p.c[1] + ry - floor;
  for (const Top& t : kTops)
    d = std::max(d, std::min({p.c[1] + ry - t.top, t.bottom - (p.c[1] - ry), p.c[0] + rx - t.x0, t.x1 - (p.c[0] - rx),
                              p.c[2] + rz - t.z0, t.z1 - (p.c[2] - rz)}));
  return d;
}

bool legPart(CatPart p) { return p == CatPart::upperarm || p == CatPart::thigh || p == CatPart::shin || p == CatPart::paw; }

// The limits a day must keep, each with the worst the day showed.
struct Bound {
  const char* what;
  double limit;
  double worst = 0;
  std::string where;
  std::map<std::string, std::pair<double, std::string>> byDoing;  // the worst of each routine and step
  void see(double v, const std::string& doing, const std::string& at) {
    if (v > worst) worst = v, where = at;
    auto& w = byDoing[doing];
    if (v > w.first) w = {v, at};
  }
};

struct BodyDay {
  Bound legBelow{"leg part below its ground or in a top", 0.35};
  Bound tailBelow{"tail part below its ground or in a top", 0.35};
  Bound valueRate{"a crawl-limited body value, per second", 30};
  Bound pawRate{"a paw, units per second", 60};
  Bound jointRate{"an elbow or knee, units per second", 60};
  Bound skate{"a paw on its ground sliding, units per second", 8};
  int basketSleeps = 0;
};

void live(std::uint32_t seed, double seconds, BodyDay& day) {
  constexpr double kTick = 1.0 / 30;
  RandomSource random;
  random.seed(seed);
  Cat c(cat(), random, nullptr);
  const CatState& s = c.state();
  const Basket& b = cat().places.CATBED;
  std::vector<CatPrim> last;
  Params lastValues{};
  const long ticks = std::lround(seconds / kTick);
  for (long i = 0; i < ticks; ++i) {
    // A jump drives the body directly, and its landing tick moves the cat under its body.
    const bool wasJump = s.step && s.step->type == StepType::jump;
    c.update(kTick);
    const bool free = !wasJump && !(s.step && s.step->type == StepType::jump);
    const CatModel& m = c.model();
    const std::string doing = !s.step ? "none"
                              : s.step->type == StepType::act ? kActivityNames[int(s.step->activity)]
                                                               : stepTypeName(s.step->type);
    const std::string what = s.routine + "/" + doing;
    const std::string at = "seed " + std::to_string(seed) + " at " + std::to_string(i * kTick) + " s, " + what +
                           " on " + s.surface;
    for (const CatPrim& p : m.prims) {
      if (p.triangle || !(legPart(p.part) || p.part == CatPart::tail)) continue;
      const double below = depth(p);
      (p.part == CatPart::tail ? day.tailBelow : day.legBelow)
          .see(below, what,
               at + ", part " + std::to_string(int(p.part)) + " at (" + std::to_string(p.c[0]) + ", " +
                   std::to_string(p.c[1]) + ", " + std::to_string(p.c[2]) + "), cat at (" + std::to_string(s.pos[0]) +
                   ", " + std::to_string(s.pos[1]) + ", " + std::to_string(s.pos[2]) + ")");
    }
    if (free && !last.empty()) {
      for (const Param v : {param::hipU, param::shU, param::neckPitch, param::tailPitch})
        day.valueRate.see(std::fabs(s.values[v] - lastValues[v]) / kTick, what, at);
      for (std::size_t k = 0; k < m.prims.size() && k < last.size(); ++k) {
        const CatPrim &p = m.prims[k], &q = last[k];
        if (p.part != q.part || p.triangle) continue;
        if (p.part == CatPart::paw) {
          day.pawRate.see(distance(p.c, q.c) / kTick, what, at);
          const bool onGround = std::fabs(depth(p)) < 0.25 && std::fabs(depth(q)) < 0.25;
          if (onGround) day.skate.see(std::hypot(p.c[0] - q.c[0], p.c[2] - q.c[2]) / kTick, what, at);
        }
        // The elbow or knee is where the upper segment ends.
        if (p.part == CatPart::upperarm || p.part == CatPart::thigh) {
          const double half = p.r[0] - p.r[1] / 2, halfQ = q.r[0] - q.r[1] / 2;
          const Vec3 J = p.c + p.axes[0] * half, JQ = q.c + q.axes[0] * halfQ;
          day.jointRate.see(distance(J, JQ) / kTick, what, at + " prim " + std::to_string(k) + " J (" + std::to_string(JQ[0]) + "," + std::to_string(JQ[1]) + "," + std::to_string(JQ[2]) + ") -> (" + std::to_string(J[0]) + "," + std::to_string(J[1]) + "," + std::to_string(J[2]) + ") paw " + std::to_string(m.prims[k+2].c[1]) + " was " + std::to_string(last[k+2].c[1]) + " cat " + std::to_string(s.pos[0]) + "," + std::to_string(s.pos[2]) + " h " + std::to_string(s.heading));
        }
      }
    }
    last = m.prims;
    lastValues = s.values;
    // A sleep in the basket counts on its last tick.
    if (s.step && s.step->type == StepType::act && s.step->activity == Activity::sleep && s.routine == "sleep" &&
        s.stepT + kTick >= s.step->dur && s.stepT < s.step->dur && s.surface == "floor" &&
        std::hypot(s.pos[0] - b.x, s.pos[2] - b.z) < b.outer)
      ++day.basketSleeps;
  }
}

TEST(CatBodyDay, OutOfTheGroundSmoothAndSleepingInItsBasketOverSeveralSeeds) {
  constexpr std::array<std::uint32_t, 3> kSeeds = {1, 2, 3};
  BodyDay day;
  for (const auto seed : kSeeds) live(seed, 24 * 3600, day);
  for (Bound* b : {&day.legBelow, &day.tailBelow, &day.valueRate, &day.pawRate, &day.jointRate, &day.skate}) {
    std::printf("  %-48s worst %7.2f (bound %5.2f) %s\n", b->what, b->worst, b->limit, b->where.c_str());
    EXPECT_LE(b->worst, b->limit) << b->what << ", " << b->where;
    for (const auto& [doing, worst] : b->byDoing)
      if (worst.first > b->limit) std::printf("      %-24s %7.2f  %s\n", doing.c_str(), worst.first, worst.second.c_str());
  }
  std::printf("  basket sleeps per day: %.1f\n", double(day.basketSleeps) / kSeeds.size());
  EXPECT_GE(day.basketSleeps, 2 * int(kSeeds.size()));
}

}  // namespace
}  // namespace nook::content
