#pragma once
// The cat's motion on its surface and the way its body parameters follow their targets: the
// turning and walking springs, the ground following, the crawl under low ceilings, the head
// turning toward a point, the gait clock, the grounded weight, the idle events and the energy.
#include <utility>

#include "base/random.hpp"
#include "cat/cat_description.hpp"
#include "cat/cat_state.hpp"

namespace nook {

// Walking additions and the crawl limits the body keeps to under a low ceiling.
struct CrawlLimit {
  Param param;
  double low, span;
};
inline constexpr std::array<CrawlLimit, 4> kCrawlLimits = {
    {{param::hipU, 3.9, 2.5}, {param::shU, 2.8, 3.5}, {param::neckPitch, 0.1, 1.2}, {param::tailPitch, -0.5, 1.9}}};

// Turning and walking speeds toward their targets, then the cat moved along its heading.
void moveCat(const CatDescription& d, CatState& s, double turnTarget, double speedTarget, double dt);
void stopCat(CatState& s);
double crawlFactor(const CatDescription& d, const CatState& s);
// headYaw and headPitch that turn the head toward a content point.
std::pair<double, double> lookAngles(const CatState& s, const Vec3& point);
void applyStepResult(const CatDescription& d, CatState& s, const StepResult& r, StepType type, double dt);
void advanceGait(const CatDescription& d, CatState& s, double dt);
void updateGroundWeight(const CatDescription& d, CatState& s, double dt);
// `busy`: the running step is an activity (the tail flicks only then).
void updateIdle(const CatDescription& d, CatState& s, double dt, bool busy, RandomSource& random);
void drainEnergy(const CatDescription& d, CatState& s, double dt);
void startIdleTimers(const CatDescription& d, CatState& s, RandomSource& random);

}  // namespace nook
