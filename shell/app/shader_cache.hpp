#pragma once
// Mesa's shader disk cache for the shell and the web processes it starts, which inherit its
// environment. With a software rasteriser the page's programs take seconds to compile, and the
// cache spares that on every start after the first. It lives in the application's own cache
// directory. Some Mesa releases have crashed loading shaders back from it, so once a web process
// has died in a way that points at the cache, it is off for the rest of the run and for later
// starts of the same version (a marker file that holds the version); a new version tries it
// again. A death points at the cache when the web process itself crashed (a crash signal) while
// its page started or soon after, when the shaders are loaded, or crashed a second time in the
// run; a kill from outside (the user, the OOM killer) says nothing about the cache. Values the
// user set are left alone, and then the shell never turns the cache off itself.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace nook::shell {

// How a web process ended, as far as the shell could see.
enum class WebProcessEnd {
  crashSignal,  // SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP or SIGSYS
  killed,       // another signal (SIGKILL, SIGTERM, ...), or an exit
  unknown,      // the shell could not see it: taken as a crash
};

// `code` and `status` as waitid() gives them (si_code, si_status).
WebProcessEnd webProcessEndOf(int code, int status);

class ShaderCache {
 public:
  using Getenv = std::function<const char*(const char*)>;
  using Setenv = std::function<void(const char* name, const char* value)>;

  // `cacheDirectory` is the application's cache directory; `version` the application's.
  ShaderCache(std::filesystem::path cacheDirectory, std::string version);

  // Before the first web process: the cache in <cacheDirectory>/mesa-shaders, or off when this
  // version's marker is there.
  void setUp(const Getenv& getenv, const Setenv& setenv);
  bool on() const { return on_; }
  // How long after its page began to load a crash still counts as one of the start-up.
  static constexpr std::chrono::seconds kStartUp{30};

  // A web process died `sinceLoad` after its page began to load. When the death points at the
  // cache and the shell had it on, it is off for the next web process, and the marker keeps it
  // off for later starts; returns whether that happened. A marker that cannot be written throws
  // nook::Error, with the cache already off for this run.
  bool afterWebProcessDeath(WebProcessEnd end, std::chrono::steady_clock::duration sinceLoad, const Setenv& setenv);

  std::filesystem::path directory() const { return cacheDirectory_ / "mesa-shaders"; }
  std::filesystem::path marker() const { return cacheDirectory_ / "mesa-shaders-off"; }

 private:
  std::filesystem::path cacheDirectory_;
  std::string version_;
  bool on_ = false;  // on, and the shell's to turn off
  int crashes_ = 0;  // crashes of web processes in this run
};

}  // namespace nook::shell
