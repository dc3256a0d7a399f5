/*
 * Reads deferred streams through GIO's asynchronous calls on the default main context, once with a
 * body delivered late by a worker and once with a failure set before the first read. Reading
 * chains one read after another and keeps the collected bytes or the error for the test to
 * compare.
 */
#include "gtk/deferred_stream.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace nook::shell {
namespace {

// Reads the stream to its end as WebKit does, asynchronously, running the main loop meanwhile.
struct Reading {
  std::string bytes;
  std::string error;
  bool done = false;
  char buffer[4096];
  GInputStream* stream;

  // A positive count stores the piece and starts the next read; 0 (the end) or -1 (an error)
  // finishes. `self` and its buffer are in use until then, so a Reading must not move or die while
  // a read is pending.
  static void next(GObject*, GAsyncResult* result, gpointer self) {
    auto* r = static_cast<Reading*>(self);
    GError* error = nullptr;
    const gssize n = g_input_stream_read_finish(r->stream, result, &error);
    if (n > 0) {
      r->bytes.append(r->buffer, static_cast<std::size_t>(n));
      return r->start();
    }
    if (error) r->error = error->message;
    g_clear_error(&error);
    r->done = true;
  }
  void start() { g_input_stream_read_async(stream, buffer, sizeof buffer, G_PRIORITY_DEFAULT, nullptr, next, this); }
  void run() {
    start();
    // Bounded, so a stream that never finishes leaves `done` false instead of hanging the test:
    // 500 rounds of 2 ms are at least a second.
    for (int i = 0; i < 500 && !done; ++i) {
      while (g_main_context_iteration(nullptr, FALSE)) {}
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

TEST(DeferredBytes, TheMainLoopRunsWhileTheBodyIsMadeThenReadsIt) {
  auto [stream, body] = DeferredBytes::make();
  auto whole = std::make_shared<const std::string>(std::string(10000, 'x') + "the part" + std::string(10000, 'y'));
  int turns = 0;
  // Delivered only after the main loop has gone round a few times: reading did not hold it.
  guint source = g_timeout_add(1, [](gpointer t) -> gboolean { return ++*static_cast<int*>(t) < 1000; }, &turns);
  std::thread worker([&, body = body] {
    while (turns < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Skips the 10000 x's and takes the 8 characters of "the part", so a wrong offset or length
    // would show as an x or y.
    body->deliver(whole, 10000, 8);
  });
  Reading reading{.stream = stream};
  reading.run();
  worker.join();
  g_source_remove(source);
  EXPECT_TRUE(reading.done);
  EXPECT_EQ(reading.bytes, "the part");
  EXPECT_EQ(reading.error, "");
  g_object_unref(stream);
}

TEST(DeferredBytes, AFailureReachesTheReader) {
  auto [stream, body] = DeferredBytes::make();
  body->fail("embedded file /a does not decompress");
  Reading reading{.stream = stream};
  reading.run();
  EXPECT_EQ(reading.error, "embedded file /a does not decompress");
  g_object_unref(stream);
}

}  // namespace
}  // namespace nook::shell
