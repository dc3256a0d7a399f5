#pragma once
// Work posted to the main thread from any thread, run strictly in the order posted. The window
// system only has to offer one "wake the main loop" call; the order is kept here.
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace nook::shell {

class MainQueue {
 public:
  // `wake` is called (from the posting thread) when the queue goes from empty to non-empty; it
  // must make the main thread call drain() soon.
  explicit MainQueue(std::function<void()> wake);

  std::optional<std::string> post(std::function<void()> task);

  // Main thread: runs the queued tasks, including those posted while draining.
  void drain();

  // After this every post fails with the given text; queued tasks are dropped.
  void close(std::string reason);

 private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool wakePending_ = false;
  std::optional<std::string> closed_;
};

}  // namespace nook::shell
