/*
 * Tests the command channel and the main queue against a fake application whose posted tasks run
 * when the test asks. The fixture registers a small probe service with one command that runs at
 * once and one that runs on the pool, plus the real window service. Tests send commands or raw
 * messages and compare the answers, calling runPosted wherever an answer has to come back from a
 * worker.
 */
#include "app/channel.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "app/main_queue.hpp"
#include "app/testing.hpp"
#include "app/window_service.hpp"
#include "base/error.hpp"

namespace nook::shell {
namespace {

using testing::call;
using testing::FakeApplication;

struct ChannelTest : ::testing::Test {
  ChannelTest() : channel(gameShellPermissions(), app) {
    Service probe("orrin-shell");
    // Echoes its arguments and counts its runs, so a test can see both what arrived and that a
    // refused command did not run.
    probe.add("channel", Runs::here, [this](const Call& c) -> Json {
      ++runs;
      return c.args;
    });
    probe.add("appearance", Runs::pool, [this](const Call&) -> Json {
      // Written on the pool's thread; the test reads it after the answer has arrived.
      worker = std::this_thread::get_id();
      throw Error("it failed");
    });
    channel.add(std::move(probe));
    channel.add(windowService());
  }
  // Declared before the channel, which keeps a reference to it, and so destroyed after it.
  FakeApplication app;
  Channel channel;
  int runs = 0;
  std::thread::id worker;
};

TEST_F(ChannelTest, UnknownAndUnpermittedCommandsFailWithoutRunning) {
  // The first four name no existing command or have the wrong shape. The last one exists in the
  // window service but is not permitted to "main".
  const std::pair<const char*, const char*> cases[] = {
      {"plugin:orrin-shell|launch", "unknown command plugin:orrin-shell|launch"},
      {"plugin:nobody|channel", "unknown command plugin:nobody|channel"},
      {"orrin-shell|channel", "unknown command orrin-shell|channel"},
      {"plugin:orrin-shell|", "unknown command plugin:orrin-shell|"},
      {"plugin:window|set_title", "command plugin:window|set_title is not allowed in window main"},
  };
  for (auto [command, error] : cases) {
    Outcome o = call(channel, app, command, Json{{"title", "x"}});
    EXPECT_FALSE(o.ok) << command;
    EXPECT_EQ(o.value, error);
  }
  // The same command is permitted in "main"; only the window label differs.
  EXPECT_EQ(call(channel, app, "plugin:orrin-shell|channel", {}, "other").value,
            "command plugin:orrin-shell|channel is not allowed in window other");
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(app.window->events.empty()) << "set_title must not have run";
}

TEST_F(ChannelTest, SynchronousCommandsAnswerAtOnceAndAsynchronousOnesThroughTheMainQueue) {
  Outcome o;
  bool answered = false;
  channel.dispatch("main", nullptr, "plugin:orrin-shell|channel", Json{{"a", 1}},
                   [&](Outcome x) { o = std::move(x), answered = true; });
  EXPECT_TRUE(answered);
  EXPECT_EQ(o.envelope(), R"({"ok":{"a":1}})");

  answered = false;
  channel.dispatch("main", nullptr, "plugin:orrin-shell|appearance", {},
                   [&](Outcome x) { o = std::move(x), answered = true; });
  // The handler may already have finished, but its answer waits in the posted tasks until
  // runPosted.
  EXPECT_FALSE(answered) << "answered before the main loop ran";
  app.runPosted();
  ASSERT_TRUE(answered);
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_EQ(o.envelope(), R"({"error":"it failed"})");
}

TEST_F(ChannelTest, MessagesAreJsonRecordsWithObjectArguments) {
  // Reading the outcome straight after the call works because these messages are small and the
  // probe command runs at once.
  auto send = [&](std::string_view message) {
    Outcome o;
    channel.dispatchMessage("main", nullptr, message, [&](Outcome x) { o = std::move(x); });
    return o.envelope();
  };
  EXPECT_EQ(send(R"({"command":"plugin:orrin-shell|channel"})"), R"({"ok":{}})");
  EXPECT_EQ(send(R"({"command":"plugin:orrin-shell|channel","args":null})"), R"({"ok":{}})");
  EXPECT_EQ(send(R"({"command":"plugin:orrin-shell|channel","args":[1]})"),
            R"({"error":"arguments of channel must be a JSON object"})");
  // In turn: no text, no JSON, not an object, a command that is not a string, and no command.
  for (std::string_view bad : {"", "nope", "[]", R"({"command":3})", R"({"args":{}})"}) {
    EXPECT_EQ(send(bad), R"({"error":"malformed command message"})") << bad;
  }
}

TEST_F(ChannelTest, LargeMessagesParseOffTheMainThreadAndKeepTheirPlace) {
  std::vector<std::string> answers;
  auto send = [&](const std::string& message) {
    channel.dispatchMessage("main", nullptr, message, [&](Outcome o) { answers.push_back(o.envelope()); });
  };
  // 1 << 20 is 1048576 characters, well over the 65536 bytes that are parsed at once.
  std::string large = R"({"command":"plugin:orrin-shell|channel","args":{"big":")" + std::string(1 << 20, 'x') + R"("}})";
  send(large);
  EXPECT_TRUE(answers.empty()) << "a large message was parsed where the window waits";
  send(R"({"command":"plugin:orrin-shell|channel","args":{"n":2}})");
  // Without its last brace the text is no longer JSON, so the third answer shows that errors keep
  // their place too.
  send(large.substr(0, large.size() - 1));
  EXPECT_TRUE(answers.empty()) << "a small message overtook a large one";
  // The bound makes a lost answer fail the test instead of looping forever.
  for (int i = 0; i < 50 && answers.size() < 3; ++i) app.runPosted();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], R"({"ok":{"big":")" + std::string(1 << 20, 'x') + R"("}})");
  EXPECT_EQ(answers[1], R"({"ok":{"n":2}})");
  EXPECT_EQ(answers[2], R"({"error":"malformed command message"})");
  send(R"({"command":"plugin:orrin-shell|channel"})");
  EXPECT_EQ(answers.size(), 4u) << "once the reader is idle, small messages answer at once";
}

TEST(MainQueue, RunsTasksInPostingOrderAndRefusesOnceClosed) {
  int wakes = 0;
  MainQueue queue([&] { ++wakes; });
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(queue.post([&order, i] { order.push_back(i); }), std::nullopt);
  EXPECT_EQ(wakes, 1) << "one wake per batch";
  // The inner task is posted while the queue drains and still runs in that same drain, so 9 comes
  // last.
  queue.post([&] { queue.post([&] { order.push_back(9); }); });
  queue.drain();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 9}));

  queue.post([&] { order.push_back(99); });
  queue.close("gone");
  EXPECT_EQ(queue.post([] {}), "gone");
  queue.drain();
  // The task that would add 99 was accepted before the close but is dropped by it, so 9 is still
  // last.
  EXPECT_EQ(order.back(), 9);
}

}  // namespace
}  // namespace nook::shell
