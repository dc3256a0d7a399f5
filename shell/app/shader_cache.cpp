#include "app/shader_cache.hpp"

#include <fstream>
#include <iterator>
#include <utility>

#include "app/kv_store.hpp"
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
  setenv("MESA_SHADER_CACHE_DIR", directory().c_str());
  on_ = true;
}

bool ShaderCache::turnOffAfterCrash(const Setenv& setenv) {
  if (!on_) return false;
  on_ = false;
  setenv("MESA_SHADER_CACHE_DISABLE", "true");
  std::error_code ec;
  fs::create_directories(cacheDirectory_, ec);
  if (ec) throw Error("cannot make " + cacheDirectory_.string() + ": " + ec.message());
  writeFileAtomically(marker(), version_);
  return true;
}

}  // namespace nook::shell
