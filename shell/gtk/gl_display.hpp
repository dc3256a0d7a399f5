#pragma once
// Whether the web view will be able to draw: WebKitGTK makes a surfaceless EGL display on Mesa
// when it starts, and aborts the whole process when it cannot (no Mesa driver installed, say).
// Asking first lets the shell explain instead of vanishing.
#include <optional>
#include <string>

namespace nook::shell {

// Makes and initialises the surfaceless EGL display the way the web view will. Returns why it
// could not be made, or nothing when it can.
std::optional<std::string> glDisplayFailure();

}  // namespace nook::shell
