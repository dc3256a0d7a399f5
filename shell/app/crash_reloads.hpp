#pragma once
// When the page's web process dies the window reloads the page, but a page that dies again at
// once must not reload for ever: after a few deaths close together the window shows a plain
// failure text instead.
#include <chrono>
#include <deque>

namespace nook::shell {

class CrashReloads {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxReloads = 3;                         // within one span
  static constexpr std::chrono::seconds kSpan{60};

  // A death at `now`: whether to reload (true) or give up and show the failure text.
  bool reloadAfterCrashAt(Clock::time_point now);

 private:
  std::deque<Clock::time_point> reloads_;
};

}  // namespace nook::shell
