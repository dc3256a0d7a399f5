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

// How deep an ellipsoid lies in what is under and around it, by kind: in the floor or the rug
// under its centre, in the basket's wall (its rim and cushion count as ground; the wall slants
// in to 0.4 inside the rim at the floor), and in a solid top (the least of its overlaps from
// above, below and the four sides, the ellipsoid taken by its bounding box).
struct Depth {
  double floor = 0, basket = 0, top = 0;
  double ground = 0;  // below whichever of the floor, the rug or the basket lies under it
};
Depth depth(const CatPrim& p) {
  const Basket& b = cat().places.CATBED;
  const double r = std::hypot(p.c[0] - b.x, p.c[2] - b.z);
  const double rx = reach(p, 0), ry = reach(p, 1), rz = reach(p, 2);
  Depth d;
  const double low = p.c[1] + ry;
  if (r >= b.inner && r < b.outer - 0.4) d.basket = d.ground = low - b.rim;
  else if (r < b.inner) d.basket = d.ground = low - b.cushion;
  else d.floor = d.ground = low - (r < b.outer ? b.floor : groundHeight(cat(), "floor", p.c[0], p.c[2]));
  for (const Top& t : kTops)
    d.top = std::max(d.top, std::min({low - t.top, t.bottom - (p.c[1] - ry), p.c[0] + rx - t.x0, t.x1 - (p.c[0] - rx),
                                      p.c[2] + rz - t.z0, t.z1 - (p.c[2] - rz)}));
  return d;
}

const char* partName(CatPart p) {
  switch (p) {
    case CatPart::upperarm: return "upper arm";
    case CatPart::thigh: return "thigh";
    case CatPart::shin: return "shin";
    case CatPart::paw: return "paw";
    case CatPart::tail: return "tail";
    default: return "body";
  }
}

bool legPart(CatPart p) { return p == CatPart::upperarm || p == CatPart::thigh || p == CatPart::shin || p == CatPart::paw; }

// One limit a day must keep, with the worst the day showed and where.
struct Bound {
  const char* what;
  double limit;
  double notable = 1e300;  // ticks above this are counted, a figure of how often it happens
  double worst = 0;
  std::string where;
  long events = 0;
  void see(double v, const std::string& at, const char* part = nullptr) {
    if (v > worst) worst = v, where = part ? at + ", " + part : at;
    events += v > notable;
  }
};

// The bounds, with what each one holds the body to. Depths are room units, rates units (or
// radians) per second; the values a snap or a pass-through used to give are in brackets.
struct BodyDay {
  Bound legFloor{"leg part in the floor or rug (1.9 lying, 0.86 landing, 0.6 at the rug's edge)", 0.3};
  Bound tailFloor{"tail part in the floor or rug (0.82 at the rug's edge)", 0.3};
  Bound legBasket{"leg part in the basket's wall (3 walking in, 2.9 stretching into it)", 1.3};
  Bound tailBasket{"tail part in the basket's wall (1.73 lying over the rim)", 0.3};
  Bound legTop{"leg part in a top it does not stand on (4 off the bed, 2.08 onto the desk, 1.98 a thigh at the bed's corner)", 1.85};
  Bound tailTop{"tail part in a top (4.8 off the bed, 2.28 into its side after landing)", 1.5};
  Bound valueRate{"crawl-limited body value, per second (86 squashing)", 15};
  Bound pawRate{"paw, per second", 100, 60};
  Bound jointRate{"elbow or knee, per second (123 flipping round the side axis)", 110, 60};
  Bound skate{"paw sliding along its ground, per second (39 as a planted foot is let go)", 34, 8};
  int basketSleeps = 0;
  std::vector<Bound*> all() {
    return {&legFloor, &tailFloor, &legBasket, &tailBasket, &legTop, &tailTop, &valueRate, &pawRate, &jointRate, &skate};
  }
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
    const std::string at = "seed " + std::to_string(seed) + " at " + std::to_string(i * kTick) + " s, " + s.routine +
                           "/" + doing + " on " + s.surface;
    for (const CatPrim& p : m.prims) {
      if (p.triangle || !(legPart(p.part) || p.part == CatPart::tail)) continue;
      const Depth d = depth(p);
      const bool tail = p.part == CatPart::tail;
      const char* part = partName(p.part);
      (tail ? day.tailFloor : day.legFloor).see(d.floor, at, part);
      (tail ? day.tailBasket : day.legBasket).see(d.basket, at, part);
      (tail ? day.tailTop : day.legTop).see(d.top, at, part);
    }
    if (free && !last.empty()) {
      for (const Param v : {param::hipU, param::shU, param::neckPitch, param::tailPitch})
        day.valueRate.see(std::fabs(s.values[v] - lastValues[v]) / kTick, at);
      int paw = -1;  // paws come in leg order
      for (std::size_t k = 0; k < m.prims.size() && k < last.size(); ++k) {
        const CatPrim &p = m.prims[k], &q = last[k];
        if (p.part != q.part || p.triangle) continue;
        if (p.part == CatPart::paw) {
          ++paw;
          day.pawRate.see(distance(p.c, q.c) / kTick, at);
          const bool onGround = std::fabs(depth(p).ground) < 0.25 && std::fabs(depth(q).ground) < 0.25;
          // A foot taking a step may brush the ground as it sets off and lands.
          if (onGround && !s.feet[paw].swing) day.skate.see(std::hypot(p.c[0] - q.c[0], p.c[2] - q.c[2]) / kTick, at);
        }
        // The elbow or knee is where the upper segment ends.
        if (p.part == CatPart::upperarm || p.part == CatPart::thigh) {
          const double half = p.r[0] - p.r[1] / 2, halfQ = q.r[0] - q.r[1] / 2;
          day.jointRate.see(distance(p.c + p.axes[0] * half, q.c + q.axes[0] * halfQ) / kTick, at);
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
  for (Bound* b : day.all()) {
    std::printf("  %-56s worst %7.2f (bound %6.2f) %s\n", b->what, b->worst, b->limit, b->where.c_str());
    if (b->events) std::printf("      above %.0f in %.0f ticks a day\n", b->notable, double(b->events) / kSeeds.size());
    EXPECT_LE(b->worst, b->limit) << b->what << ", " << b->where;
  }
  std::printf("  basket sleeps per day: %.1f\n", double(day.basketSleeps) / kSeeds.size());
  EXPECT_GE(day.basketSleeps, 2 * int(kSeeds.size()));
}

}  // namespace
}  // namespace nook::content
