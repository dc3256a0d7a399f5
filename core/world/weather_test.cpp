// Live weather, blend, noticeable change, the override and the wind vector.
#include "world/weather.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "world/test_support.hpp"

namespace nook {
namespace {

using test::shippedWorld;
using test::utc;

// The shipped climate, presets and location stay fixed, so two calls can differ only through t.
WeatherRecord live(Millis t) {
  const auto& w = shippedWorld();
  return liveWeather(t, w.climate, w.weather.presets, w.location);
}

// The name must be a key of the shipped presets: what find gives is used without a check.
const WeatherRecord& preset(const char* name) { return shippedWorld().weather.presets.find(name)->weather; }

TEST(LiveWeather, ReferenceInstantsInMunich) {
  struct Case {
    Millis t;
    std::int64_t slot, changeSlot;
    const char *current, *previous;
    double cover;
    CloudKind clouds;
    Precip precip;
    double intensity, fog, temperature, windSpeed, windFrom;
  };
  // Slots count half days since 1970. 21 June 2024 is day 19895, so noon begins slot 2 × 19895 + 1
  // = 39791. In the second case the change slot 40200 lies six slots, or three days, back, so its
  // six-hour blend is long over and only the current preset counts.
  const Case cases[] = {
      // A change slot that begins at this instant: the blend is still all `clear`.
      {utc(2024, 6, 21, 12), 39791, 39791, "rainy", "clear", 0.0548, CloudKind::cumulus, Precip::none, 0, 0, 20.55,
       1.66, 230.8},
      {utc(2025, 1, 15, 6), 40206, 40200, "cloudy", "clear", 0.713, CloudKind::stratus, Precip::none, 0, 0.05, -2.64,
       4.75, 239.7},
      {utc(2024, 10, 20, 18, 30), 40033, 40032, "rainy", "rainy", 0.962, CloudKind::stratus, Precip::rain, 0.432, 0.06,
       7.34, 4.37, 245.4},
  };
  const auto& world = shippedWorld();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(slotOf(c.t), c.slot);
    EXPECT_EQ(changeSlotOf(c.slot), c.changeSlot);
    EXPECT_EQ(presetDrawnFor(c.changeSlot, world.climate, world.weather.presets).first, c.current);
    // Stepping back one slot first is what reaches the earlier draw; changeSlotOf of a change slot
    // is that slot itself.
    EXPECT_EQ(presetDrawnFor(changeSlotOf(c.changeSlot - 1), world.climate, world.weather.presets).first, c.previous);
    const WeatherRecord w = live(c.t);
    // The tolerances are a little over half a unit of the last decimal the table keeps: 0.006 for
    // a temperature such as 20.55, 0.06 for a bearing such as 230.8.
    EXPECT_NEAR(w.cover, c.cover, 0.0006);
    EXPECT_EQ(w.clouds, c.clouds);
    EXPECT_EQ(w.precip, c.precip);
    EXPECT_NEAR(w.intensity, c.intensity, 0.0006);
    EXPECT_NEAR(w.fog, c.fog, 1e-9);
    EXPECT_NEAR(*w.temperature, c.temperature, 0.006);
    EXPECT_NEAR(w.wind.speed, c.windSpeed, 0.006);
    EXPECT_NEAR(w.wind.from, c.windFrom, 0.06);
    EXPECT_EQ(w.snowCover, 0);
  }
}

TEST(LiveWeather, ChangeSlotsComeAtLeastEveryEighthSlot) {
  for (std::int64_t s = 39000; s < 41000; ++s) {
    const std::int64_t c = changeSlotOf(s);
    ASSERT_TRUE(c <= s && s - c < 8 && isChangeSlot(c));
    // Shows that c is the nearest change slot and not just one within reach. If s is a change slot
    // itself, c must equal s, or the loop would meet s and fail.
    for (std::int64_t between = c + 1; between <= s; ++between) ASSERT_FALSE(isChangeSlot(between));
  }
  // Times before 1970 must round down. Division that cuts toward zero would put -1 ms into slot 0
  // and make that slot twice as long as the others.
  EXPECT_TRUE(isChangeSlot(-8));
  EXPECT_EQ(slotOf(-1), -1);
}

// The weather runs on without a jump where one draw hands over to the next. (The monthly values
// step once a day, at midnight UTC, so temperature and wind speed are left out.)
TEST(LiveWeather, ContinuousAcrossChangeSlots) {
  int changes = 0;
  for (std::int64_t s = 39700; s < 39900; ++s) {
    if (!isChangeSlot(s)) continue;
    ++changes;
    const Millis start = s * kSlotMs;
    // At its first instant a change slot still shows the preset drawn before it, which is also
    // what the last millisecond of the old slot shows. This holds even for neighbouring change
    // slots, because a blend of six hours ends within a slot of twelve.
    const WeatherRecord before = live(start - 1), after = live(start);
    ASSERT_NEAR(before.cover, after.cover, 1e-4) << s;
    ASSERT_NEAR(before.fog, after.fog, 1e-4) << s;
    ASSERT_EQ(before.clouds, after.clouds) << s;
  }
  // The multiples of 8 in this range, 39704 to 39896, make 25 change slots by themselves, so more
  // than 25 proves that irregular ones occur too.
  EXPECT_GT(changes, 25);
}

TEST(LiveWeather, StaysWithinItsRanges) {
  // The step is 317 minutes, which shares no factor with the 1440 of a day, so a time of day comes
  // back only after 317 days and the two years are sampled at all hours.
  for (Millis t = utc(2024, 1, 1); t < utc(2026, 1, 1); t += 5 * kHourMs + 17 * 60000) {
    const WeatherRecord w = live(t);
    ASSERT_TRUE(w.cover >= 0 && w.cover <= 1 && w.fog >= 0 && w.fog <= 1 && w.snowCover >= 0 && w.snowCover <= 1) << t;
    // Dry weather has an intensity of exactly 0, and wet weather never less than 0.1, so the kind
    // and the intensity cannot contradict each other.
    ASSERT_TRUE(w.precip == Precip::none ? w.intensity == 0 : w.intensity >= 0.1 && w.intensity <= 1) << t;
    ASSERT_TRUE(w.wind.speed >= 0 && w.wind.from >= 0 && w.wind.from < 360) << t;
    ASSERT_TRUE(w.temperature && std::isfinite(*w.temperature)) << t;
  }
}

// A world with one preset draws it at every change slot, so only the temperature decides the kind.
TEST(LiveWeather, KindAndLyingSnowFollowTheTemperature) {
  // Two runs, so that the kind is turned both ways: the snowy preset has to give rain above 4 °C,
  // and the rainy one snow below 1 °C. From 1 to 4 °C the preset's own kind stays.
  for (const char* only : {"snowy", "rainy"}) {
    schema::OrderedMap<WeatherPreset> presets;
    presets.push(only, *shippedWorld().weather.presets.find(only));
    Climate climate = shippedWorld().climate;
    // With all months equal, the drift toward the next month's value changes nothing and the mean
    // stays at 2.5 °C.
    climate.temperature.fill(2.5);  // the daily swing and the wander take it from about −3.5 to 8.5
    int wet = 0, keptAsPreset = 0;
    for (Millis t = utc(2024, 1, 1); t < utc(2024, 3, 1); t += 37 * 60000) {
      const WeatherRecord w = liveWeather(t, climate, presets, shippedWorld().location);
      const double temperature = *w.temperature;
      if (w.precip != Precip::none) {
        ++wet;
        if (temperature < 1) ASSERT_EQ(w.precip, Precip::snow) << only << ' ' << temperature;
        else if (temperature > 4) ASSERT_EQ(w.precip, Precip::rain) << only << ' ' << temperature;
        else {
          ASSERT_EQ(w.precip, presets.begin()->second.weather.precip);
          ++keptAsPreset;
        }
      }
      const double presetSnow = presets.begin()->second.weather.snowCover;
      // Below 2 °C falling snow can raise the lying snow but not lower the preset's: 0.6 in the
      // preset with snow at 0.8 gives 0.8. From 2 °C on, half of the preset's is left, here 0.3,
      // whatever falls.
      if (temperature < 2)
        ASSERT_EQ(w.snowCover, std::max(presetSnow, w.precip == Precip::snow ? w.intensity : 0.0)) << temperature;
      else
        ASSERT_EQ(w.snowCover, presetSnow / 2) << temperature;
    }
    // The checks above sit behind conditions, so these counts make sure that wet moments, and some
    // between 1 and 4 °C, were really met.
    EXPECT_GT(wet, 100) << only;
    EXPECT_GT(keptAsPreset, 10) << only;
  }
}

TEST(LiveWeather, NeedsPresets) {
  try {
    liveWeather(0, shippedWorld().climate, {}, shippedWorld().location);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "live weather needs presets");
  }
}

TEST(Blend, PrecipitationOfTwoKindsFadesOutThenIn) {
  struct Case {
    double u;
    Precip precip;
    double intensity;
    CloudKind clouds;
  };
  // Rain only fades in the first half and snow only grows in the second, so the intensity reaches
  // 0 at the middle. There the kind is already the second record's, which hides the switch.
  const Case cases[] = {{0.25, Precip::rain, 0.3, CloudKind::stratus},
                        {0.5, Precip::snow, 0, CloudKind::stratus},
                        {0.75, Precip::snow, 0.3, CloudKind::stratus}};
  for (const Case& c : cases) {
    const WeatherRecord w = blendWeather(preset("rainy"), preset("snowy"), c.u);
    EXPECT_EQ(w.precip, c.precip) << c.u;
    EXPECT_NEAR(w.intensity, c.intensity, 1e-12) << c.u;
  }
  // The same kind blends linearly; clouds switch at the middle.
  const WeatherRecord w = blendWeather(preset("rainy"), preset("stormy"), 0.25);
  EXPECT_NEAR(w.intensity, 0.7, 1e-12);
  EXPECT_EQ(w.clouds, CloudKind::stratus);
  // The middle itself belongs to the second record: at exactly 0.5 the clouds are those of the
  // storm.
  EXPECT_EQ(blendWeather(preset("rainy"), preset("stormy"), 0.5).clouds, CloudKind::storm);
  EXPECT_NEAR(w.cover, 0.925, 1e-12);
  EXPECT_NEAR(w.wind.speed, 8, 1e-12);
}

TEST(Blend, WindTurnsTheShorterWayRound) {
  struct Case {
    double a, b, u, want;
  };
  // From 350 to 10 is 20 degrees through north, so a quarter of the way is 355, where plain
  // interpolation would give 265. From 90 to 270 both ways are equally long, and the turn through
  // north is the one expected. 360 and 0 are the same bearing, so that blend does not turn.
  const Case cases[] = {{350, 10, 0.5, 0},  {350, 10, 0.25, 355}, {10, 350, 0.5, 0}, {10, 350, 0.75, 355},
                        {90, 270, 0.5, 0},  {250, 20, 0.5, 315},  {360, 0, 0.5, 0},  {20, 250, 1, 250}};
  for (const Case& c : cases) {
    WeatherRecord a = preset("clear"), b = preset("clear");
    a.wind.from = c.a, b.wind.from = c.b;
    const double from = blendWeather(a, b, c.u).wind.from;
    // Measures the difference round the circle, from -180 to 180, so that a result just under 360
    // counts as close to a wanted 0. The added 360 keeps the dividend positive, since fmod takes
    // its sign: 0 against 355 gives 185 - 180 = 5.
    EXPECT_NEAR(std::fmod(from + 360 - c.want + 180, 360) - 180, 0, 1e-9) << c.a << " to " << c.b << " at " << c.u;
    EXPECT_TRUE(from >= 0 && from < 360);
  }
}

TEST(NoticeableChange, ThresholdsPerField) {
  const WeatherRecord base = preset("rainy");
  // Applies one edit to a copy of the base, so a result of true comes from that edit alone.
  auto changed = [&](auto edit) {
    WeatherRecord w = base;
    edit(w);
    return noticeablyChanged(w, base);
  };
  EXPECT_FALSE(changed([](WeatherRecord&) {}));
  // Four fields move at once, each just under its own limit of about 0.02 or 0.05. Small changes
  // must not add up to a noticeable one, and the direction of a change does not matter.
  EXPECT_FALSE(changed([](WeatherRecord& w) { w.cover += 0.019, w.fog -= 0.019, w.intensity += 0.049, w.snowCover += 0.049; }));
  EXPECT_FALSE(changed([](WeatherRecord& w) { w.wind = {30, 90}, w.temperature = -20; }));
  EXPECT_TRUE(changed([](WeatherRecord& w) { w.cover += 0.021; }));
  EXPECT_TRUE(changed([](WeatherRecord& w) { w.fog -= 0.021; }));
  EXPECT_TRUE(changed([](WeatherRecord& w) { w.intensity += 0.051; }));
  EXPECT_TRUE(changed([](WeatherRecord& w) { w.snowCover += 0.051; }));
  EXPECT_TRUE(changed([](WeatherRecord& w) { w.precip = Precip::snow; }));
  EXPECT_TRUE(changed([](WeatherRecord& w) { w.clouds = CloudKind::storm; }));
}

TEST(Override, APresetReplacesAllButTheTemperature) {
  const Millis t = utc(2024, 6, 21, 12);
  const WeatherRecord liveNow = live(t);
  const auto over = overrideWith(std::nullopt, preset("stormy"));
  WeatherRecord want = preset("stormy");
  // The preset brings no temperature, so the one field to take from the live record is this one;
  // the comparison then covers the whole record.
  want.temperature = liveNow.temperature;
  EXPECT_EQ(currentWeather(&shippedWorld(), t, shippedWorld().location, over), want);
  EXPECT_EQ(currentWeather(&shippedWorld(), t, shippedWorld().location, std::nullopt), liveNow);
  // A custom record's temperature is its own.
  WeatherRecord custom = preset("snowy");
  custom.temperature = -7;
  EXPECT_EQ(applyOverride(liveNow, overrideWith(over, custom)), custom);
}

TEST(Override, AWindSetAloneIsReplacedByTheNextPreset) {
  const WeatherRecord liveNow = live(utc(2025, 1, 15, 6));
  auto over = overrideWith(std::nullopt, preset("foggy"));
  over = overrideWind(over, {9, 90});
  WeatherRecord shown = applyOverride(liveNow, over);
  EXPECT_EQ(shown.wind, (Wind{9, 90}));
  EXPECT_EQ(shown.fog, preset("foggy").fog);
  // A preset's record fills both wind fields, so nothing of the 9 m/s from 90 set before is left.
  over = overrideWith(over, preset("windy"));
  EXPECT_EQ(applyOverride(liveNow, over).wind, preset("windy").wind);
  // A wind without any other choice keeps the live weather's other fields.
  shown = applyOverride(liveNow, overrideWind(std::nullopt, {1, 2}));
  EXPECT_EQ(shown.wind, (Wind{1, 2}));
  // With the live wind put back, the whole records must be equal, which shows that the override
  // touched nothing else.
  shown.wind = liveNow.wind;
  EXPECT_EQ(shown, liveNow);
}

TEST(Override, APartGivenByThePageLeavesEveryOtherFieldLive) {
  // The key "label" is no field of an override and is passed over without an error. The wind gives
  // its speed only, so its bearing has to stay live.
  const WeatherOverride given = schema::validate(
      weatherOverrideSchema(), parseJson(R"({"cover":0.8,"clouds":"stratus","label":"x","wind":{"speed":9}})"));
  const auto over = overrideWith(std::nullopt, given);
  // Eight hours on, and in winter: the temperature and the wind's bearing still follow the live ones.
  for (const Millis t : {utc(2024, 6, 21, 12), utc(2024, 6, 21, 20), utc(2025, 1, 15, 6)}) {
    // One override is laid over three different live records. Had it kept values from the moment
    // it was set, the later instants would show them.
    WeatherRecord want = live(t);
    want.cover = 0.8;
    want.clouds = CloudKind::stratus;
    want.wind.speed = 9;
    EXPECT_EQ(applyOverride(live(t), over), want);
  }
  // A wind given in parts keeps the part given before.
  const auto wind = overrideWind(over, WindOverride{std::nullopt, 90});
  // The speed of 9 comes from the earlier JSON and the bearing from this call, so neither part of
  // the live wind shows.
  EXPECT_EQ(applyOverride(live(utc(2025, 1, 15, 6)), wind).wind, (Wind{9, 90}));

  // One case each for a number out of range, an unknown word, a fault inside the nested wind, and
  // a value that is no object.
  for (const char* bad : {R"({"cover":2})", R"({"clouds":"fluffy"})", R"({"wind":{"from":400}})", "[]"}) {
    EXPECT_FALSE(schema::check(weatherOverrideSchema(), parseJson(bad)).ok()) << bad;
  }
}

TEST(DefaultWeather, WithoutAWorld) {
  const WeatherRecord w = currentWeather(nullptr, utc(2024, 6, 21, 12), fallbackLocation(), std::nullopt);
  // Comparing the text also fixes the order of the fields, which is the schema's, and that whole
  // numbers are written without a decimal point.
  EXPECT_EQ(weatherRecordSchema().write(w).dump(),
            R"({"cover":0,"clouds":"cumulus","precip":"none","intensity":0,"fog":0,"snowCover":0,)"
            R"("wind":{"speed":3,"from":250},"temperature":12})");
}

TEST(WindVector, BlowsTowardTheBearingOppositeItsSource) {
  struct Case {
    double from, facing;
    Vec3 want;
  };
  // In the room frame z points ahead and x to the right. An east wind, from 90, blows to 270;
  // facing 180 that is 90 degrees to the right, so x = 2 sin 90° = 2 and z = 2 cos 90° = 0.
  const Case cases[] = {
      {180, 0, {0, 0, 2}},     // a south wind blows north, ahead of a north-facing room
      {180, 180, {0, 0, -2}},  // and into the face of a south-facing one
      {270, 180, {-2, 0, 0}},  // a west wind blows east: left when facing south
      {90, 180, {2, 0, 0}},
  };
  for (const Case& c : cases) {
    WeatherRecord w = defaultWeather();
    w.wind = {2, c.from};
    const Vec3 v = windVector(w, c.facing);
    // Sines and cosines of right angles leave tiny remainders in floating point, so the zeros
    // cannot be compared exactly.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.want[i], 1e-12) << c.from << " facing " << c.facing;
  }
}

}  // namespace
}  // namespace nook
