#include "app/shader_cache.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <utility>

#include "app/kv_store.hpp"
#include "app/private_directory.hpp"
#include "base/error.hpp"

namespace nook::shell {

namespace fs = std::filesystem;

ShaderCache::ShaderCache(fs::path cacheDirectory, std::string version)
    : cacheDirectory_(std::move(cacheDirectory)), version_(std::move(version)) {}

void ShaderCache::setUp(const Getenv& getenv, const Setenv& setenv) {
  on_ = false;
  if (getenv("MESA_SHADER_CACHE_DISABLE") || getenv("MESA_SHADER_CACHE_DIR")) return;
  std::ifstream in(marker(), std::ios::binary);
  const std::string offFor{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in && offFor == version_) {
    setenv("MESA_SHADER_CACHE_DISABLE", "true");
    return;
  }
  // Mesa makes only the last directory of the path itself, and says so on every start when it
  // cannot; made here, it is private like the rest of the application's cache.
  createPrivateDirectories(directory());
  setenv("MESA_SHADER_CACHE_DIR", directory().c_str());
  on_ = true;
}

WebProcessEnd webProcessEndOf(int code, int status) {
  if (code != CLD_KILLED && code != CLD_DUMPED) return WebProcessEnd::killed;  // it exited
  switch (status) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
    case SIGTRAP:
    case SIGSYS:
      return WebProcessEnd::crashSignal;
    default:
      return WebProcessEnd::killed;
  }
}

bool ShaderCache::afterWebProcessDeath(WebProcessEnd end, std::chrono::steady_clock::duration sinceLoad,
                                       const Setenv& setenv) {
  if (end == WebProcessEnd::killed) return false;
  const bool duringStartUp = sinceLoad <= kStartUp;
  if (++crashes_ < 2 && !duringStartUp) return false;
  if (!on_) return false;
  on_ = false;
  setenv("MESA_SHADER_CACHE_DISABLE", "true");
  if (std::error_code ec = createPrivateDirectories(cacheDirectory_)) {
    throw Error("cannot make " + cacheDirectory_.string() + ": " + ec.message());
  }
  writeFileAtomically(marker(), version_);
  return true;
}

}  // namespace nook::shell
