#pragma once
// How many threads Mesa's software rasteriser (llvmpipe) draws with, for the shell and the web
// processes it starts, which inherit its environment. By default it starts one per core, and
// every frame hands its tiles out to all of them and waits for each; the game's image is at most
// a few dozen tiles, so on a machine with many cores most of a frame's CPU went to that hand-out.
// Four keep the frame's drawing as fast at a quarter less CPU. A value the user set is kept, and
// machines with four cores or fewer keep the default. Drivers for a real GPU ignore it.
#include <functional>
#include <string>

namespace nook::shell {

inline constexpr unsigned kRasteriserThreads = 4;

using Getenv = std::function<const char*(const char*)>;
using Setenv = std::function<void(const char* name, const char* value)>;

// `cores` is the machine's hardware thread count (0 when unknown, which keeps the default).
// Inline, so that the benchmark's bare baseline window applies the same rule without the shell.
inline void limitRasteriserThreads(const Getenv& getenv, const Setenv& setenv, unsigned cores) {
  if (getenv("LP_NUM_THREADS") || cores <= kRasteriserThreads) return;
  setenv("LP_NUM_THREADS", std::to_string(kRasteriserThreads).c_str());
}

}  // namespace nook::shell
