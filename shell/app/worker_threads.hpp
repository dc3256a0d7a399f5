#pragma once
// How many threads two of the web process's helpers start, set in the shell's environment,
// which the web processes it starts inherit. By default each starts one per core (or one fewer),
// and on a machine with many cores that costs more than it gives:
// - Mesa's software rasteriser (llvmpipe) hands every frame's tiles out to all its threads and
//   waits for each; the game's image is at most a few dozen tiles, so most of a frame's CPU went
//   to that hand-out. Four keep the frame's drawing as fast at a quarter less CPU.
// - JavaScriptCore compiles the core's WebAssembly on its compiler threads, each holding its own
//   working memory; with one per core the start-up peaked some 150 MiB higher, and four draw the
//   first frame as soon.
// A value the user set is kept, and machines with four cores or fewer keep the defaults. Drivers
// for a real GPU ignore the first.
#include <functional>
#include <string>

namespace nook::shell {

inline constexpr unsigned kWorkerThreads = 4;
inline constexpr const char* kWorkerThreadVariables[] = {"LP_NUM_THREADS", "JSC_numberOfWasmCompilerThreads"};

using Getenv = std::function<const char*(const char*)>;
using Setenv = std::function<void(const char* name, const char* value)>;

// `cores` is the machine's hardware thread count (0 when unknown, which keeps the defaults).
// Inline, so that the benchmark's bare baseline window applies the same rule without the shell.
inline void limitWorkerThreads(const Getenv& getenv, const Setenv& setenv, unsigned cores) {
  if (cores <= kWorkerThreads) return;
  for (const char* name : kWorkerThreadVariables)
    if (!getenv(name)) setenv(name, std::to_string(kWorkerThreads).c_str());
}

}  // namespace nook::shell
