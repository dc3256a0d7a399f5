#pragma once
// How the page's web processes end. WebKit reports every abnormal end of its web process as a
// crash, a kill from outside included; the exit status tells them apart. Each web process is a
// child of this process and is waited for on a thread of its own without being reaped, so that
// GLib still reaps it for WebKit.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>

#include "app/shader_cache.hpp"

namespace nook::shell {

class WebProcessWatch {
 public:
  using Clock = std::chrono::steady_clock;

  WebProcessWatch();

  // Main thread, when a page begins to load: watches the web processes among this process's
  // children not watched yet, and the one WebKit is about to start for the page, which a short
  // search finds within milliseconds of its start, long before it can load any shader.
  void watchNew();

  // Main thread, when WebKit reports its web process gone: how the one that ended last ended.
  // Waits up to `limit` for an end to be seen, since WebKit may learn of it first; gives
  // unknown when none is seen.
  WebProcessEnd lastEnd(std::chrono::milliseconds limit);

 private:
  struct End {
    WebProcessEnd how;
    Clock::time_point at;
  };
  struct State {
    std::mutex mutex;
    std::condition_variable ended;
    std::set<int> watched;
    std::deque<End> ends;
    bool searching = false;
  };
  // Watches what is new; returns whether there was anything.
  static bool watchFound(const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;
};

}  // namespace nook::shell
