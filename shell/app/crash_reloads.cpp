#include "app/crash_reloads.hpp"

namespace nook::shell {

bool CrashReloads::reloadAfterCrashAt(Clock::time_point now) {
  while (!reloads_.empty() && now - reloads_.front() >= kSpan) reloads_.pop_front();
  if (static_cast<int>(reloads_.size()) >= kMaxReloads) return false;
  reloads_.push_back(now);
  return true;
}

}  // namespace nook::shell
