/*
 * Drives the `orrin-shell` service through a channel and checks both the answers and what reaches
 * the fake application. Commands go out by way of the fixture's helpers, and the window's event
 * log shows which theme and background changes were applied, in which order. The service remembers
 * what each window was last given, so steps within one test build on each other, while each test
 * starts with a new service. The sandbox variable belongs to the whole process and is therefore
 * cleared around every test.
 */
#include "app/orrin_shell.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/testing.hpp"

namespace nook::shell {
namespace {

using testing::call;
using testing::FakeApplication;

class OrrinShellTest : public ::testing::Test {
 protected:
  OrrinShellTest() : channel(gameShellPermissions(), app) { channel.add(orrinShellService()); }
  void SetUp() override { unsetenv("APP_SANDBOX_CONTAINER_ID"); }
  void TearDown() override { unsetenv("APP_SANDBOX_CONTAINER_ID"); }

  Outcome run(std::string_view command, Json args = Json::object()) {
    return call(channel, app, "plugin:orrin-shell|" + std::string(command), std::move(args));
  }
  Outcome appearance(Json payload) { return run("appearance", Json{{"payload", std::move(payload)}}); }

  // Declared before the channel, which is built on it: members are created in this order and
  // destroyed in reverse, so the application outlives the channel.
  FakeApplication app;
  Channel channel;
};

TEST_F(OrrinShellTest, ChannelFollowsTheSandboxVariableEvenWhenEmpty) {
  EXPECT_EQ(run("channel").value, "direct");
  // The variable is read at each call, so the same service changes its answer. Being set is what
  // counts, even with an empty value.
  setenv("APP_SANDBOX_CONTAINER_ID", "", 1);
  EXPECT_EQ(run("channel").value, "mac-app-store");
}

TEST_F(OrrinShellTest, ReviewRequestPostsOnlyInsideTheSandbox) {
  // Outside the sandbox the request still succeeds with null; it just posts nothing.
  Outcome outside = run("request_review");
  EXPECT_TRUE(outside.ok);
  EXPECT_EQ(outside.value, nullptr);
  EXPECT_EQ(app.reviews, 0);

  setenv("APP_SANDBOX_CONTAINER_ID", "x", 1);
  EXPECT_EQ(run("request_review").value, nullptr);
  EXPECT_EQ(app.reviews, 1) << "the review task runs on the main loop before the answer";
}

TEST_F(OrrinShellTest, AppearancePostsThemeThenBothBackgroundsInOrder) {
  // Spaces around the colour and capital digits are accepted, a colour without alpha becomes
  // opaque (ff), and an unknown field is ignored.
  Outcome o = appearance({{"appearance", "dark"}, {"background", "  #1B1B1F  "}, {"extra", 1}});
  EXPECT_TRUE(o.ok) << o.value;
  EXPECT_EQ(app.window->events,
            (std::vector<std::string>{"theme dark", "window 1b1b1fff", "view 1b1b1fff"}));
}

TEST_F(OrrinShellTest, AppearanceWithAnUnparsableBackgroundSetsOnlyTheTheme) {
  int step = 0;
  // Three digits, eight digits, a colour name and an empty text all fail to parse, which is not an
  // error: the theme is applied and the background left alone.
  for (const char* background : {"#123", "#11223344", "black", ""}) {
    app.window->events.clear();
    const char* theme = step++ % 2 ? "dark" : "light";  // a change each time, so the theme is set
    EXPECT_TRUE(appearance({{"appearance", theme}, {"background", background}}).ok);
    EXPECT_EQ(app.window->events, (std::vector<std::string>{std::string("theme ") + theme})) << background;
  }
}

TEST_F(OrrinShellTest, AppearanceChangesOnlyWhatChanged) {
  // Each step is measured against the state the ones before it left: a full change, an exact
  // repeat, the theme alone, the colour alone, and finally the same theme with a colour that does
  // not parse, which changes nothing.
  const std::pair<Json, std::vector<std::string>> steps[] = {
      {{{"appearance", "dark"}, {"background", "#121214"}}, {"theme dark", "window 121214ff", "view 121214ff"}},
      {{{"appearance", "dark"}, {"background", "#121214"}}, {}},
      {{{"appearance", "light"}, {"background", "#121214"}}, {"theme light"}},
      {{{"appearance", "light"}, {"background", "#f0f0f0"}}, {"window f0f0f0ff", "view f0f0f0ff"}},
      {{{"appearance", "light"}, {"background", "none"}}, {}},
  };
  for (const auto& [payload, events] : steps) {
    app.window->events.clear();
    EXPECT_TRUE(appearance(payload).ok);
    EXPECT_EQ(app.window->events, events) << payload;
  }
}

TEST_F(OrrinShellTest, ABurstOfAppearanceRequestsIsAppliedOnceAsItsLastOneAsks) {
  // 100 alternating requests reach the worker before the main loop runs any of their work.
  int answered = 0;
  for (int i = 0; i < 100; ++i) {
    // Even requests ask for dark with a colour, odd ones for light without a usable one. Request
    // 99 is the last, so light wins, while the colour comes from request 98.
    Json payload{{"appearance", i % 2 ? "light" : "dark"}, {"background", i % 2 ? "none" : "#1b1b1f"}};
    channel.dispatch("main", app.window, "plugin:orrin-shell|appearance", Json{{"payload", payload}},
                     [&](Outcome o) { answered += o.ok; });
  }
  app.runPosted(101);  // the 100 answers and one change
  for (int i = 0; i < 5 && answered < 100; ++i) app.runPosted();
  EXPECT_EQ(answered, 100);
  // The last asked for light with a background that does not parse: the burst's colour stays.
  EXPECT_EQ(app.window->events, (std::vector<std::string>{"theme light", "window 1b1b1fff", "view 1b1b1fff"}));

  app.window->events.clear();
  // The colour equals the one already applied, so only the theme changes. That it changes at all
  // shows the burst left no mark of a task still queued.
  EXPECT_TRUE(appearance({{"appearance", "dark"}, {"background", "#1b1b1f"}}).ok);
  EXPECT_EQ(app.window->events, (std::vector<std::string>{"theme dark"})) << "a later request applies again";
}

TEST_F(OrrinShellTest, ArgumentErrorsNameTheArgumentAndChangeNothing) {
  // Missing argument, wrong type, unknown variant (the names are case-sensitive), missing field,
  // and field of the wrong type. In the fourth case the appearance is valid, yet it must not be
  // applied, because decoding finishes before a window is touched.
  const std::pair<Json, const char*> cases[] = {
      {Json::object(), "invalid argument payload of appearance: missing"},
      {Json{{"payload", "dark"}}, "invalid argument payload of appearance: expected an object, found string"},
      {Json{{"payload", {{"appearance", "Dark"}, {"background", "#121214"}}}},
       "invalid argument payload of appearance: unknown variant Dark of field appearance, expected light or dark"},
      {Json{{"payload", {{"appearance", "dark"}}}},
       "invalid argument payload of appearance: missing field background"},
      {Json{{"payload", {{"appearance", 1}, {"background", "#121214"}}}},
       "invalid argument payload of appearance: field appearance expected a string, found number"},
  };
  for (const auto& [args, error] : cases) {
    Outcome o = run("appearance", args);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.value, error);
  }
  EXPECT_TRUE(app.window->events.empty());
}

TEST_F(OrrinShellTest, ShareIsUnsupportedButStillDecodesItsPayload) {
  EXPECT_EQ(run("share", Json{{"payload", {{"text", "a cat"}}}}).value, "not supported on this platform");
  // A malformed payload is reported before the lack of support, so the caller learns of its own
  // mistake first. Null does not pass for a text.
  EXPECT_EQ(run("share", Json{{"payload", Json::object()}}).value,
            "invalid argument payload of share: missing field text");
  EXPECT_EQ(run("share", Json{{"payload", {{"text", nullptr}}}}).value,
            "invalid argument payload of share: field text expected a string, found null");
}

}  // namespace
}  // namespace nook::shell
