// The routine table: which routine comes next and the plan each one expands into, going to its
// place first where it has one. Random draws follow the table's order: the place first, then
// durations and sequences from left to right.
#include <cmath>

#include "cat/cat_map.hpp"
#include "cat/cat_navigation.hpp"
#include "cat/cat_routines.hpp"

namespace nook {
namespace {

constexpr double kTired = 0.25;

struct Weighted {
  const char* id;
  double weight;
};
// In routine-id order; sleep comes only from tiredness or a request.
constexpr std::array<Weighted, 13> kWeights = {{{"stare", 0.5},
                                                {"window", 1.4},
                                                {"desk", 1},
                                                {"sunbathe", 1.2},
                                                {"hunt", 0.25},
                                                {"explore", 0.35},
                                                {"bed", 1.2},
                                                {"groom", 0.6},
                                                {"scratch", 0.3},
                                                {"books", 0.4},
                                                {"stretch", 0.4},
                                                {"hide", 0.6},
                                                {"rest", 2.2}}};

struct Span {
  double min, max;
};
constexpr Span kSleep{900, 2400}, kWindow{300, 600}, kDesk{300, 600}, kBed{360, 720}, kSunbathe{480, 900},
    kRest{180, 480}, kStare{60, 180}, kBooks{60, 150}, kPeek{180, 360}, kHold{60, 150}, kDoze{90, 300};

double draw(RandomSource& r, Span s) { return r.uniform(s.min, s.max); }

SequenceOption held(Activity a, double weight, Span s = kHold) {
  SequenceOption o{};
  o.activity = a, o.weight = weight;
  o.spanMin = s.min, o.spanMax = s.max;
  return o;
}
SequenceOption fixed(Activity a, double weight, double seconds) {
  SequenceOption o{};
  o.activity = a, o.weight = weight;
  o.fixed = seconds;
  return o;
}

PlanStep planStep(const RouteStep& r) {
  PlanStep p;
  switch (r.type) {
    case RouteStep::Type::walk:
      p.type = StepType::walk;
      p.walk.to = r.to;
      break;
    case RouteStep::Type::face:
      p.type = StepType::face;
      p.heading = r.heading;
      break;
    case RouteStep::Type::jump:
      p.type = StepType::jump;
      p.jump = r.jump;
      break;
  }
  return p;
}

class PlanBuilder {
 public:
  PlanBuilder(const CatDescription& d, NavSnapshot s, RandomSource& random) : d_(d), s_(std::move(s)), r_(random) {}

  void goTo(const std::string& place) { add(planToPlace(d_, s_, place)); }
  void route(const std::string& surface, const Vec3& pos) { add(planRoute(d_, s_, surface, pos, std::nullopt)); }
  void act(Activity a, double dur) { plan.push_back(actStep(a, dur)); }
  void actAt(Activity a, double dur, const Vec3& target) {
    act(a, dur);
    plan.back().target = target;
  }
  void sequence(double span, const std::vector<SequenceOption>& options) { activitySequence(plan, span, options, r_); }
  // One leg straight to a point, without the floor's routing.
  void straight(const Vec3& to) {
    PlanStep p;
    p.type = StepType::walk;
    p.walk.to = {to[0], to[2]};
    plan.push_back(p);
    s_.pos = to;
  }
  void face(double heading) {
    plan.push_back(planStep({RouteStep::Type::face, {}, heading, {}}));
    s_.heading = heading;
  }
  void spin(int turns) {
    PlanStep p;
    p.type = StepType::spin;
    p.spin.turns = turns;
    plan.push_back(p);
  }
  // Straight ahead along the heading, onto the floor's ground there.
  void pounce() {
    const double dist = d_.places.JUMP.pounceDistance;
    const double x = s_.pos[0] + dist * std::cos(s_.heading), z = s_.pos[2] + dist * std::sin(s_.heading);
    PlanStep p;
    p.type = StepType::jump;
    p.jump = {{x, groundHeight(d_, "floor", x, z), z}, 0, FinalStance::stand, d_.places.JUMP.pouncePrep, "floor", true};
    plan.push_back(p);
    s_.pos = p.jump.to;
  }
  std::deque<PlanStep> plan;

 private:
  void add(const Route& steps) {
    for (const RouteStep& r : steps) plan.push_back(planStep(r));
  }

  const CatDescription& d_;
  NavSnapshot s_;
  RandomSource& r_;
};

}  // namespace

std::string CatRoutines::next(double energy, const std::string& current, RandomSource& random) const {
  if (energy < kTired) return "sleep";
  double total = 0;
  std::array<const Weighted*, kWeights.size()> candidates{};
  std::size_t n = 0;
  for (const auto& w : kWeights)
    if (current != w.id) candidates[n++] = &w, total += w.weight;
  if (n == 0) return "sleep";
  double a = random.next() * total;
  for (std::size_t i = 0; i < n; ++i) {
    a -= candidates[i]->weight;
    if (a <= 0) return candidates[i]->id;
  }
  return candidates[0]->id;
}

std::deque<PlanStep> CatRoutines::plan(const std::string& id, const NavSnapshot& snapshot, RandomSource& random) const {
  using A = Activity;
  PlanBuilder b(d_, snapshot, random);
  const auto& m = d_.places;
  if (id == "sleep") {
    b.goTo(random.next() < 0.6 ? "catbed" : "bed");
    b.act(A::knead, random.uniform(3, 4.5));
    b.spin(random.pick(2) == 0 ? 1 : -1);
    b.act(A::sleep, draw(random, kSleep));
    b.act(A::wake, 10);
  } else if (id == "stare") {
    b.goTo("front");
    b.act(A::sitStare, draw(random, kStare));
    b.plan.back().watchViewer = true;
  } else if (id == "window") {
    b.goTo("sill");
    SequenceOption stare = held(A::sitStare, 3);
    stare.target = m.OUTSIDE_POINT;
    b.sequence(draw(random, kWindow), {stare, held(A::loaf, 1.5), fixed(A::washFace, 0.8, 6.2),
                                       fixed(A::lookAround, 0.8, 4), fixed(A::yawn, 0.3, 4)});
  } else if (id == "desk") {
    b.goTo("desk");
    b.act(A::sit, 1.2);
    b.sequence(draw(random, kDesk), {held(A::loaf, 3), held(A::sleep, 1, kDoze), fixed(A::washFace, 0.6, 6.2),
                                     fixed(A::lookAround, 0.8, 4), fixed(A::yawn, 0.4, 4)});
  } else if (id == "sunbathe") {
    b.goTo("rug");
    b.act(A::groomFlank, 6);
    SequenceOption bask = held(A::sunbathe, 4);
    bask.doubled = true;
    b.sequence(draw(random, kSunbathe), {bask, fixed(A::groomFlank, 0.6, 6), fixed(A::washFace, 0.4, 6.2)});
    b.act(A::stretch, 5.4);
  } else if (id == "hunt") {
    b.goTo("rugHunt");
    b.act(A::hunt, 1.2);
    b.pounce();
    b.act(A::lookAround, 4);
    b.act(A::washFace, 6.2);
  } else if (id == "explore") {
    const int times = random.pick(2) == 0 ? 2 : 3;
    for (int i = 0; i < times; ++i) {
      b.route("floor", explorePoint(d_, random));
      b.act(A::sniff, random.uniform(2, 3.5));
    }
    b.act(A::lookAround, 4);
  } else if (id == "bed") {
    b.goTo("bed");
    b.act(A::knead, 4);
    b.sequence(draw(random, kBed), {held(A::loaf, 2.5), held(A::sleep, 1.5, kDoze), fixed(A::groomFlank, 0.6, 6),
                                    fixed(A::lookAround, 0.6, 4)});
  } else if (id == "groom") {
    b.act(A::washFace, 7);
    b.act(A::groomFlank, 6);
  } else if (id == "scratch") {
    b.act(A::lookAround, 3);
    b.act(A::scratchEar, 3.2);
    b.act(A::washFace, 5.6);
  } else if (id == "books") {
    b.goTo("books");
    b.actAt(A::sitStare, draw(random, kBooks), m.BOOKS_POINT);
    b.act(A::lookAround, 4);
  } else if (id == "stretch") {
    b.act(A::stretch, 5.4);
    b.act(A::yawn, 4);
  } else if (id == "hide") {
    const bool head = random.pick(2) == 0;
    const CatPlace& hideSpot = placeByName(d_, head ? "hideHead" : "hideFoot");
    const CatPlace& door = placeByName(d_, head ? "hideHeadDoor" : "hideFootDoor");
    b.goTo(head ? "hideHeadDoor" : "hideFootDoor");
    b.straight(hideSpot.pos);
    b.face(hideSpot.heading);
    b.act(A::peek, draw(random, kPeek));
    b.straight(door.pos);
    b.act(A::lookAround, 3);
  } else if (id == "rest") {
    b.sequence(draw(random, kRest), {held(A::loaf, 2), held(A::sleep, 1.5, kDoze), fixed(A::washFace, 0.6, 6.2),
                                     fixed(A::groomFlank, 0.5, 6), fixed(A::lookAround, 0.6, 4)});
  }
  return std::move(b.plan);
}

}  // namespace nook
