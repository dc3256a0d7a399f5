#pragma once
// `orrin-shell`: the product's own native services — distribution channel, store review
// request, share, and window appearance.
#include <string>

#include "app/channel.hpp"

namespace nook::shell {

// True when the process runs in the App Sandbox, which sets APP_SANDBOX_CONTAINER_ID (any
// value, also empty) for store distributions.
bool sandboxed();

struct ShareRequest {
  std::string text;
};

struct AppearanceRequest {
  Appearance appearance;
  std::string background;
};

// Decode the `payload` argument; throw the argument error naming what is wrong.
ShareRequest decodeShareRequest(const Call& call);
AppearanceRequest decodeAppearanceRequest(const Call& call);

inline constexpr std::string_view kUnsupported = "not supported on this platform";

Service orrinShellService();

}  // namespace nook::shell
