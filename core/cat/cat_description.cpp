#include "cat/cat_description.hpp"

#include <algorithm>

namespace nook {
using namespace schema;

namespace {

Schema<Pair> pair() { return tupleOf<double, 2>(number()); }
Schema<Vec3> triple() { return tupleOf<double, 3>(number()); }

// An object whose keys must all come from `keys`: the records keyed by pose or parameter names
// hold those names and no other.
template <class T>
Schema<T> onlyKeys(std::vector<std::string> keys, const char* what, Schema<T> inner) {
  auto listed = std::make_shared<const std::vector<std::string>>(std::move(keys));
  return Schema<T>(
      [listed, what, inner](const Json& v, Context& c) -> std::optional<T> {
        bool ok = true;
        if (v.is_object())
          for (const auto& [key, _] : v.items())
            if (std::find(listed->begin(), listed->end(), key) == listed->end()) {
              auto scope = c.enter(key);
              c.report("invalid_key", std::string("expected ") + what);
              ok = false;
            }
        auto r = inner.read(v, c);
        if (!ok) return std::nullopt;
        return r;
      },
      [inner](const T& t) { return inner.write(t); });
}

template <std::size_t N>
std::vector<std::string> names(const std::array<const char*, N>& list) {
  return {list.begin(), list.end()};
}

Schema<Params> paramsOf(Schema<double> value) {
  return onlyKeys(names(kParamNames), "a parameter name", fixedKeys<double, kParamCount>(kParamNames, value));
}

Schema<std::array<double, 4>> perLeg(Schema<double> value) { return fixedKeys<double, 4>(kLegNames, value); }

Schema<Overrides> overridesSchema() {
  return onlyKeys(names(kParamNames), "a parameter name",
                  transform<Overrides, OrderedMap<double>>(
                      partialKeys(names(kParamNames), number()),
                      [](OrderedMap<double> m) {
                        Overrides o;
                        for (const auto& [name, value] : m)
                          for (std::size_t i = 0; i < kParamCount; ++i)
                            if (name == kParamNames[i]) o.set(Param(i), value);
                        return o;
                      },
                      [](const Overrides& o) {
                        OrderedMap<double> m;
                        for (std::size_t i = 0; i < kParamCount; ++i)
                          if (o.has[i]) m.push(kParamNames[i], o.value[i]);
                        return m;
                      }));
}

Schema<CatPose> poseName() {
  std::vector<std::pair<std::string, CatPose>> words;
  for (std::size_t i = 0; i < kPoseCount; ++i) words.emplace_back(kPoseNames[i], CatPose(i));
  return oneOfWords(std::move(words));
}

Schema<CatTuning> tuningSchema() {
  const Schema<CatBody> body = object<CatBody>()
                                   .field("frontLeg", &CatBody::frontLeg, pair())
                                   .field("hindLeg", &CatBody::hindLeg, pair())
                                   .field("walkSpeed", &CatBody::walkSpeed, number())
                                   .field("stride", &CatBody::stride, positiveNumber())
                                   .field("stance", &CatBody::stance, number())
                                   .field("stepLift", &CatBody::stepLift, number())
                                   .field("turnRate", &CatBody::turnRate, number())
                                   .field("turnGain", &CatBody::turnGain, number())
                                   .field("speedSmooth", &CatBody::speedSmooth, positiveNumber())
                                   .field("turnSmooth", &CatBody::turnSmooth, positiveNumber())
                                   .field("groundSmooth", &CatBody::groundSmooth, positiveNumber())
                                   .field("arrive", &CatBody::arrive, number())
                                   .field("slowRadius", &CatBody::slowRadius, number())
                                   .field("minSpeed", &CatBody::minSpeed, number())
                                   .field("standUpDelay", &CatBody::standUpDelay, number())
                                   .field("energyDrain", &CatBody::energyDrain, number())
                                   .field("tailSegments", &CatBody::tailSegments, integer(2))
                                   .field("tailSegment", &CatBody::tailSegment, number())
                                   .field("groundClear", &CatBody::groundClear, number())
                                   .field("maxDt", &CatBody::maxDt, positiveNumber())
                                   .build();
  const Schema<StepTuning> step = object<StepTuning>()
                                      .field("swing", &StepTuning::swing, number())
                                      .field("settleTime", &StepTuning::settleTime, positiveNumber())
                                      .field("settle", &StepTuning::settle, number())
                                      .field("moving", &StepTuning::moving, number())
                                      .field("lift", &StepTuning::lift, number())
                                      .field("liftPerSpeed", &StepTuning::liftPerSpeed, number())
                                      .field("weightSmooth", &StepTuning::weightSmooth, positiveNumber())
                                      .field("turnReach", &StepTuning::turnReach, number())
                                      .field("raised", &StepTuning::raised, number())
                                      .field("lateStart", &StepTuning::lateStart, number())
                                      .field("perUnit", &StepTuning::perUnit, number())
                                      .field("clearance", &StepTuning::clearance, number())
                                      .field("obstacle", &StepTuning::obstacle, number())
                                      .build();
  const Schema<Bob> bob = object<Bob>()
                              .field("hip", &Bob::hip, number())
                              .field("shoulder", &Bob::shoulder, number())
                              .field("roll", &Bob::roll, number())
                              .build();
  const Schema<IdleTiming> idle = object<IdleTiming>()
                                      .field("min", &IdleTiming::min, number())
                                      .field("max", &IdleTiming::max, number())
                                      .field("length", &IdleTiming::length, number())
                                      .build();
  const Schema<EarTwitchTiming> ear = object<EarTwitchTiming>()
                                          .field("min", &EarTwitchTiming::min, number())
                                          .field("max", &EarTwitchTiming::max, number())
                                          .field("length", &EarTwitchTiming::length, number())
                                          .field("strength", &EarTwitchTiming::strength, number())
                                          .build();
  const Schema<ShadowTuning> shadow = object<ShadowTuning>()
                                          .field("length", &ShadowTuning::length, number())
                                          .field("width", &ShadowTuning::width, number())
                                          .field("fade", &ShadowTuning::fade, number())
                                          .field("band", &ShadowTuning::band, number())
                                          .field("soft", &ShadowTuning::soft, number())
                                          .build();
  const Schema<RigSizes> rig = object<RigSizes>()
                                   .field("frontLimb", &RigSizes::frontLimb, pair())
                                   .field("hindLimb", &RigSizes::hindLimb, pair())
                                   .field("paw", &RigSizes::paw, triple())
                                   .field("hips", &RigSizes::hips, triple())
                                   .field("belly", &RigSizes::belly, triple())
                                   .field("chest", &RigSizes::chest, triple())
                                   .field("head", &RigSizes::head, triple())
                                   .field("muzzle", &RigSizes::muzzle, triple())
                                   .field("tongue", &RigSizes::tongue, triple())
                                   .field("neck", &RigSizes::neck, number())
                                   .field("tailRoot", &RigSizes::tailRoot, number())
                                   .field("tailTip", &RigSizes::tailTip, number())
                                   .build();
  const Schema<double> softIk = refine<double>(numberInRange(0, 1), [](const double& x, Context& c) {
    if (x >= 1) c.report("too_big", "expected a number below 1");
  });
  return object<CatTuning>()
      .field("CAT", &CatTuning::CAT, body)
      .field("SMOOTH", &CatTuning::SMOOTH, paramsOf(positiveNumber()))
      .field("STEP", &CatTuning::STEP, step)
      .field("FOOTFALL", &CatTuning::FOOTFALL, perLeg(number()))
      .field("BOB", &CatTuning::BOB, bob)
      .field("BLINK", &CatTuning::BLINK, idle)
      .field("EAR_TWITCH", &CatTuning::EAR_TWITCH, ear)
      .field("TAIL_FLICK", &CatTuning::TAIL_FLICK, idle)
      .field("SHADOW", &CatTuning::SHADOW, shadow)
      .field("RIG", &CatTuning::RIG, rig)
      .field("LICK_HZ", &CatTuning::LICK_HZ, number())
      .field("KNEAD_HZ", &CatTuning::KNEAD_HZ, number())
      .field("SCRATCH_HZ", &CatTuning::SCRATCH_HZ, number())
      .field("WIGGLE_HZ", &CatTuning::WIGGLE_HZ, number())
      .field("PLANTED_POSES", &CatTuning::PLANTED_POSES, arrayOf(poseName()))
      .field("SOFT_IK", &CatTuning::SOFT_IK, softIk)
      .field("GROUND_BLEND", &CatTuning::GROUND_BLEND, positiveNumber())
      .build();
}

Schema<CatMap> mapSchema() {
  const Schema<CatPlace> place = object<CatPlace>()
                                     .field("surface", &CatPlace::surface, nonEmptyText())
                                     .field("pos", &CatPlace::pos, triple())
                                     .field("heading", &CatPlace::heading, number())
                                     .build();
  const Schema<CatLink> link =
      object<CatLink>()
          .field("from", &CatLink::from, nonEmptyText())
          .field("to", &CatLink::to, nonEmptyText())
          .field("start", &CatLink::start, triple())
          .field("end", &CatLink::end, triple())
          .field("edge", &CatLink::edge, number())
          .field("final", &CatLink::final,
                 oneOfWords<FinalStance>({{"stand", FinalStance::stand}, {"sit", FinalStance::sit}}))
          .build();
  const Schema<JumpTiming> jump = object<JumpTiming>()
                                      .field("prep", &JumpTiming::prep, number())
                                      .field("airSmooth", &JumpTiming::airSmooth, positiveNumber())
                                      .field("pouncePrep", &JumpTiming::pouncePrep, positiveNumber())
                                      .field("pounceDistance", &JumpTiming::pounceDistance, number())
                                      .field("hopRise", &JumpTiming::hopRise, number())
                                      .build();
  const Schema<RugArea> rug = object<RugArea>()
                                  .field("x0", &RugArea::x0, number())
                                  .field("x1", &RugArea::x1, number())
                                  .field("z0", &RugArea::z0, number())
                                  .field("z1", &RugArea::z1, number())
                                  .field("y", &RugArea::y, number())
                                  .build();
  const Schema<FloorMap> floor = object<FloorMap>()
                                     .field("y", &FloorMap::y, number())
                                     .field("zMin", &FloorMap::zMin, number())
                                     .field("zMax", &FloorMap::zMax, number())
                                     .field("margin", &FloorMap::margin, number())
                                     .field("visible", &FloorMap::visible, number())
                                     .field("right", &FloorMap::right, number())
                                     .field("detour", &FloorMap::detour, pair())
                                     .field("via", &FloorMap::via, number())
                                     .field("viaFrom", &FloorMap::viaFrom, number())
                                     .build();
  const Schema<Circle> circle = object<Circle>()
                                    .field("x", &Circle::x, number())
                                    .field("z", &Circle::z, number())
                                    .field("r", &Circle::r, number())
                                    .build();
  const Schema<Ceiling> ceiling = object<Ceiling>()
                                      .field("x0", &Ceiling::x0, number())
                                      .field("x1", &Ceiling::x1, number())
                                      .field("z0", &Ceiling::z0, number())
                                      .field("z1", &Ceiling::z1, number())
                                      .field("y", &Ceiling::y, number())
                                      .build();
  const Schema<Basket> basket = object<Basket>()
                                    .field("x", &Basket::x, number())
                                    .field("z", &Basket::z, number())
                                    .field("outer", &Basket::outer, number())
                                    .field("inner", &Basket::inner, number())
                                    .field("rim", &Basket::rim, number())
                                    .field("cushion", &Basket::cushion, number())
                                    .field("floor", &Basket::floor, number())
                                    .build();
  return object<CatMap>()
      .field("PLACES", &CatMap::PLACES, mapOf(anyKey(), place))
      .field("LINKS", &CatMap::LINKS, arrayOf(link))
      .field("JUMP", &CatMap::JUMP, jump)
      .field("RUG", &CatMap::RUG, rug)
      .field("FLOOR", &CatMap::FLOOR, floor)
      .field("CATBED_AVOID", &CatMap::CATBED_AVOID, circle)
      .field("CEILINGS", &CatMap::CEILINGS, arrayOf(ceiling))
      .field("SURFACE_Y", &CatMap::SURFACE_Y, mapOf(anyKey(), number()))
      .field("CAMERA_POINT", &CatMap::CAMERA_POINT, triple())
      .field("OUTSIDE_POINT", &CatMap::OUTSIDE_POINT, triple())
      .field("BOOKS_POINT", &CatMap::BOOKS_POINT, triple())
      .field("CATBED", &CatMap::CATBED, basket)
      .build();
}

Schema<CatJumps> jumpsSchema() {
  const Schema<UpChoreo> up = object<UpChoreo>()
                                  .field("push", &UpChoreo::push, number())
                                  .field("reachBase", &UpChoreo::reachBase, number())
                                  .field("reachPerRise", &UpChoreo::reachPerRise, number())
                                  .field("pull", &UpChoreo::pull, number())
                                  .build();
  const Schema<DownChoreo> down = object<DownChoreo>()
                                      .field("lean", &DownChoreo::lean, number())
                                      .field("fallBase", &DownChoreo::fallBase, number())
                                      .field("fallPerDrop", &DownChoreo::fallPerDrop, number())
                                      .field("compress", &DownChoreo::compress, number())
                                      .build();
  const Schema<HopChoreo> hop = object<HopChoreo>()
                                    .field("push", &HopChoreo::push, number())
                                    .field("airBase", &HopChoreo::airBase, number())
                                    .field("airPerDistance", &HopChoreo::airPerDistance, number())
                                    .field("reach", &HopChoreo::reach, number())
                                    .field("compress", &HopChoreo::compress, number())
                                    .field("apex", &HopChoreo::apex, number())
                                    .field("pounceApex", &HopChoreo::pounceApex, number())
                                    .build();
  const Schema<Choreo> choreo = object<Choreo>()
                                    .field("stepLift", &Choreo::stepLift, number())
                                    .field("stepLiftMax", &Choreo::stepLiftMax, number())
                                    .field("stepMin", &Choreo::stepMin, number())
                                    .field("contact", &Choreo::contact, number())
                                    .field("settle", &Choreo::settle, positiveNumber())
                                    .field("up", &Choreo::up, up)
                                    .field("down", &Choreo::down, down)
                                    .field("hop", &Choreo::hop, hop)
                                    .build();
  const Schema<FinalBody> final = object<FinalBody>()
                                      .field("hips", &FinalBody::hips, pair())
                                      .field("sh", &FinalBody::sh, pair())
                                      .field("feet", &FinalBody::feet, fixedKeys<Pair, 4>(kLegNames, pair()))
                                      .build();
  const Schema<FinalBodies> finals = object<FinalBodies>()
                                         .field("stand", &FinalBodies::stand, final)
                                         .field("sit", &FinalBodies::sit, final)
                                         .build();
  return object<CatJumps>()
      .field("CHOREO", &CatJumps::CHOREO, choreo)
      .field("FEET_SIDE", &CatJumps::FEET_SIDE, perLeg(number()))
      .field("FINAL", &CatJumps::FINAL, finals)
      .build();
}

// Every required place, then a height for every surface that a place or link stands on.
void crossCheck(const CatDescription& d, Context& c) {
  std::vector<std::string> missing;
  for (const char* name : kRequiredPlaces)
    if (!d.places.PLACES.contains(name)) missing.emplace_back(name);
  auto need = [&](const std::string& surface) {
    if (surface != "floor" && !d.places.SURFACE_Y.contains(surface)) missing.push_back("the height of " + surface);
  };
  for (const auto& [_, place] : d.places.PLACES) need(place.surface);
  for (const auto& link : d.places.LINKS) need(link.from), need(link.to);
  if (missing.empty()) return;
  std::string list;
  for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
  c.report("custom", "cat config is missing " + list);
}

}  // namespace

const Schema<CatDescription>& catDescriptionSchema() {
  static const Schema<CatDescription> schema = [] {
    Schema<std::array<Params, kPoseCount>> poses =
        onlyKeys(names(kPoseNames), "a pose name", fixedKeys<Params, kPoseCount>(kPoseNames, paramsOf(number())));
    return object<CatDescription>()
        .field("tuning", &CatDescription::tuning, tuningSchema())
        .field("poses", &CatDescription::poses, poses)
        .field("yawn", &CatDescription::yawn, overridesSchema())
        .field("places", &CatDescription::places, mapSchema())
        .field("jumps", &CatDescription::jumps, jumpsSchema())
        .rule(crossCheck)
        .build();
  }();
  return schema;
}

}  // namespace nook
