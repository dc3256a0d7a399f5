#include "gtk/web_process_watch.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace nook::shell {
namespace {

// WebKit's web process, as the kernel names it (15 characters at most).
constexpr std::string_view kWebProcessName = "WebKitWebProces";

std::vector<int> childWebProcesses() {
  std::vector<int> pids;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream children(task.path() / "children");
    for (int pid; children >> pid;) {
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string name;
      if (std::getline(comm, name) && name == kWebProcessName) pids.push_back(pid);
    }
  }
  return pids;
}

// The kernel's record of an ended process (PIDFD_GET_INFO, Linux 6.15), in its first published
// size; the system's headers may be older than the kernel.
struct PidfdInfo {
  std::uint64_t mask;
  std::uint64_t cgroupid;
  std::uint32_t ids[11];  // pid, tgid, ppid and the credentials
  std::int32_t exitCode;  // a wait status
};
static_assert(sizeof(PidfdInfo) == 64);
constexpr std::uint64_t kPidfdInfoExit = 1u << 3;
constexpr unsigned long kPidfdGetInfo = _IOWR(0xFF, 11, PidfdInfo);

// How the process of `pidfd` ended; waits for it to end.
WebProcessEnd endOf(int pidfd) {
  siginfo_t info{};
  int result;
  do {
    result = ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED | WNOWAIT);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return webProcessEndOf(info.si_code, info.si_status);
  // Reaped already: once it is, the kernel keeps the status for the pidfd.
  pollfd reaped{pidfd, POLLHUP, 0};
  ::poll(&reaped, 1, 1000);
  PidfdInfo record{};
  record.mask = kPidfdInfoExit;
  if (::ioctl(pidfd, kPidfdGetInfo, &record) != 0 || !(record.mask & kPidfdInfoExit)) return WebProcessEnd::unknown;
  const int status = record.exitCode;
  if (WIFSIGNALED(status)) return webProcessEndOf(WCOREDUMP(status) ? CLD_DUMPED : CLD_KILLED, WTERMSIG(status));
  return webProcessEndOf(CLD_EXITED, WEXITSTATUS(status));
}

}  // namespace

WebProcessWatch::WebProcessWatch() : state_(std::make_shared<State>()) {}

bool WebProcessWatch::watchFound(const std::shared_ptr<State>& state) {
  bool found = false;
  for (int pid : childWebProcesses()) {
    {
      std::lock_guard lock(state->mutex);
      if (!state->watched.insert(pid).second) continue;
    }
    found = true;
    // Held from now on, the pidfd keeps the process's exit status readable after GLib has
    // reaped it for WebKit, which it may do before this thread has looked.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // Detached: a thread still waiting when the process exits ends with it.
    std::thread([state, pid, pidfd] {
      const WebProcessEnd how = pidfd >= 0 ? endOf(pidfd) : WebProcessEnd::unknown;
      if (pidfd >= 0) ::close(pidfd);
      std::lock_guard lock(state->mutex);
      state->watched.erase(pid);
      state->ends.push_back({how, Clock::now()});
      if (state->ends.size() > 8) state->ends.pop_front();
      state->ended.notify_all();
    }).detach();
  }
  return found;
}

void WebProcessWatch::watchNew() {
  if (watchFound(state_)) return;
  {
    // A page loads into the live web process, or WebKit starts one for it.
    std::lock_guard lock(state_->mutex);
    if (!state_->watched.empty() || std::exchange(state_->searching, true)) return;
  }
  // Only until the new web process is there, so nothing polls at rest.
  std::thread([state = state_] {
    constexpr auto kStep = std::chrono::milliseconds(2);
    constexpr int kSteps = 1500;  // 3 s
    for (int i = 0; i < kSteps && !watchFound(state); ++i) std::this_thread::sleep_for(kStep);
    std::lock_guard lock(state->mutex);
    state->searching = false;
  }).detach();
}

WebProcessEnd WebProcessWatch::lastEnd(std::chrono::milliseconds limit) {
  // An end seen this long before WebKit reports one belongs to another process (one WebKit
  // swapped out or shut down itself).
  constexpr auto kRecent = std::chrono::seconds(2);
  std::unique_lock lock(state_->mutex);
  const auto recent = [&] { return !state_->ends.empty() && Clock::now() - state_->ends.back().at <= kRecent; };
  if (!state_->ended.wait_for(lock, limit, recent)) return WebProcessEnd::unknown;
  const WebProcessEnd how = state_->ends.back().how;
  state_->ends.clear();
  return how;
}

}  // namespace nook::shell
