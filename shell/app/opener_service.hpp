#pragma once
// The `opener` service: hands allowed URLs to the system's default handler, and routes the
// page's new-window link clicks to itself.
#include "app/channel.hpp"
#include "app/url_policy.hpp"

namespace nook::shell {

inline constexpr std::string_view kUrlRefused = "url is not on the opener's allow-list";

Service openerService(UrlAllowList allowList);

}  // namespace nook::shell
