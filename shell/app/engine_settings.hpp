#pragma once
// Settings of the web process's engines, Mesa's software rasteriser and JavaScriptCore, that the
// shell passes down through its environment: the web processes it starts inherit it. A value the
// user set is always kept. Drivers for a real GPU ignore the rasteriser's.
//
// Threads, on machines with more than four cores (fewer keep the defaults). By default each
// helper starts one per core (or one fewer), which costs more than it gives:
// - llvmpipe hands every frame's tiles out to all its threads and waits for each; the game's
//   image is at most a few dozen tiles, so most of a frame's CPU went to that hand-out. Four
//   keep the frame's drawing as fast at a quarter less CPU.
// - JavaScriptCore compiles the core's WebAssembly on its compiler threads, each holding its own
//   working memory; with one per core the start-up peaked some 150 MiB higher, and four draw the
//   first frame as soon.
//
// Inlining in JavaScriptCore's optimising WebAssembly tier, everywhere: it made the start-up
// peak about 70 MiB higher and the first frame later, and the frames at rest no faster.
#include <functional>
#include <string>

namespace nook::shell {

inline constexpr unsigned kWorkerThreads = 4;
inline constexpr const char* kWorkerThreadVariables[] = {"LP_NUM_THREADS", "JSC_numberOfWasmCompilerThreads"};
inline constexpr const char* kWasmInliningVariable = "JSC_useOMGInlining";

using Getenv = std::function<const char*(const char*)>;
using Setenv = std::function<void(const char* name, const char* value)>;

// `cores` is the machine's hardware thread count (0 when unknown, which keeps the default
// threads). Inline, so that the benchmark's bare baseline window applies the same settings
// without the shell.
inline void applyEngineSettings(const Getenv& getenv, const Setenv& setenv, unsigned cores) {
  const auto unlessSet = [&](const char* name, const std::string& value) {
    if (!getenv(name)) setenv(name, value.c_str());
  };
  if (cores > kWorkerThreads)
    for (const char* name : kWorkerThreadVariables) unlessSet(name, std::to_string(kWorkerThreads));
  unlessSet(kWasmInliningVariable, "false");
}

}  // namespace nook::shell
