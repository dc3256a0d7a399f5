#pragma once
// The start-up sequence shared by every window system: register the services, build the
// application description on a helper thread with an 8 MiB stack, then run the window system.
#include <functional>
#include <string>
#include <vector>

#include "app/app_description.hpp"
#include "app/channel.hpp"

namespace nook::shell {

// A service made from the description once the application runs, in registration order.
using ServiceFactory = std::function<Service(const AppDescription&)>;

// Additions that only a test build passes: scripts and a message handler for a probe page.
// The product's entry passes none and has no way to get any.
struct ProbeHooks {
  std::vector<std::string> userScripts;
  std::string messageHandler;  // empty: none
  std::function<void(const std::string& message, Application& app)> onMessage;
  bool consoleToStdout = false;
};

// Implemented by the window system's folder (shell/gtk/). Creates the window from the
// description, initialises the services, loads the page and runs the event loop; returns the
// exit status. Throws nook::Error when the application or its window cannot be created.
int runWindowSystem(const AppDescription& description, std::vector<ServiceFactory> services,
                    const ProbeHooks& hooks);

// The whole start-up, to be returned from main(). Failures print their line on standard error
// and give exit status 101.
int runGameShell(const ProbeHooks& hooks = {});

// Runs `build` on a new thread with an 8 MiB stack and waits for it. Throws ThreadStartFailure
// when the thread cannot be created; rethrows what `build` throws.
struct ThreadStartFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
void runOnLargeStack(const std::function<void()>& build);

inline constexpr int kFailureStatus = 101;

}  // namespace nook::shell
