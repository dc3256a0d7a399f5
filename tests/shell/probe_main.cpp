// nook-probe: the shell with a test script in its page, for the end-to-end tests and the
// benchmark. It is built from the same libraries as nook; only this entry adds the probe's
// script and message handler, so the product executable has no such hook.
//
//   nook-probe <probe.js> [key=value ...]
//
// The pairs become window.__PROBE_CONFIG__. Every message the script posts is printed as one
// line on standard output; the script ends the run by closing the window. The main loop's worst
// lateness (a benchmark's figure) is measured from {"lag":"reset"} to {"lag":"report"}.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/startup.hpp"
#include "content/json.hpp"

int main(int argc, char** argv) {
  const auto started = std::chrono::system_clock::now().time_since_epoch();
  if (argc < 2) {
    std::fprintf(stderr, "usage: nook-probe <probe.js> [key=value ...]\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream script;
  script << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "nook-probe: cannot read %s\n", argv[1]);
    return 2;
  }
  nook::Json config = nook::Json::object();
  config["startedAt"] = std::chrono::duration_cast<std::chrono::milliseconds>(started).count();
  for (int i = 2; i < argc; ++i) {
    std::string pair = argv[i];
    std::size_t eq = pair.find('=');
    if (eq == std::string::npos) continue;
    config[pair.substr(0, eq)] = pair.substr(eq + 1);
  }

  nook::shell::ProbeHooks hooks;
  hooks.userScripts.push_back("window.__PROBE_CONFIG__ = " + config.dump() + ";\n" + script.str());
  hooks.messageHandler = "probe";
  hooks.consoleToStdout = true;
  // How late the main loop runs a 5 ms timer at worst: how long the window did not answer.
  // The script reads it with {"lag":"reset"} and {"lag":"report"}.
  static gint64 due = 0, worst = 0;
  g_timeout_add(5, [](gpointer) -> gboolean {
    const gint64 now = g_get_monotonic_time();
    if (due) worst = std::max(worst, now - due);
    due = now + 5000;
    return G_SOURCE_CONTINUE;
  }, nullptr);
  hooks.onMessage = [](const std::string& message, nook::shell::Application&) {
    if (message == R"({"lag":"reset"})") {
      worst = 0;
      return;
    }
    if (message == R"({"lag":"report"})") {
      std::printf("{\"mainLoopLagMs\":%.1f}\n", static_cast<double>(worst) / 1000);
    } else {
      std::printf("%s\n", message.c_str());
    }
    std::fflush(stdout);
  };
  // A probe that never finishes must not hang the test run.
  g_timeout_add_seconds(90, [](gpointer) -> gboolean {
    std::printf("{\"check\":\"probe finished in time\",\"ok\":false}\n");
    std::fflush(stdout);
    std::exit(1);
  }, nullptr);
  return nook::shell::runGameShell(hooks);
}
