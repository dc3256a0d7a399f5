#pragma once
// Mesa's shader disk cache for the shell and the web processes it starts, which inherit its
// environment. With a software rasteriser the page's programs take seconds to compile, and the
// cache spares that on every start after the first. It lives in the application's own cache
// directory. Some Mesa releases have crashed loading shaders back from it, so once a web process
// has crashed with the cache on, it is off for the rest of the run and for later starts of the
// same version (a marker file that holds the version); a new version tries it again. Values the
// user set are left alone, and then the shell never turns the cache off itself.
#include <filesystem>
#include <functional>
#include <string>

namespace nook::shell {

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
  // A web process crashed. When the shell had the cache on, it is off for the next web process,
  // and the marker keeps it off for later starts; returns whether that happened. A marker that
  // cannot be written throws nook::Error, with the cache already off for this run.
  bool turnOffAfterCrash(const Setenv& setenv);

  std::filesystem::path directory() const { return cacheDirectory_ / "mesa-shaders"; }
  std::filesystem::path marker() const { return cacheDirectory_ / "mesa-shaders-off"; }

 private:
  std::filesystem::path cacheDirectory_;
  std::string version_;
  bool on_ = false;  // on, and the shell's to turn off
};

}  // namespace nook::shell
