#include "app/opener_service.hpp"

#include "base/error.hpp"

namespace nook::shell {
namespace {

// A click the page left alone, with the primary button and without Command or Option, on an
// anchor with an address that asks for a new window (target _blank, or Control or Shift held)
// and uses a scheme the system handles: the opener gets it instead of the web view.
constexpr std::string_view kLinkRoutingScript = R"JS((() => {
  const invoke = window.__ORRIN_INVOKE__;
  const schemes = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!anchor || !anchor.hasAttribute('href')) return;
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href, document.baseURI);
    } catch {
      return;
    }
    if (!schemes.has(url.protocol)) return;
    event.preventDefault();
    invoke('plugin:opener|open_url', { url: url.href }).catch(() => {});
  });
})();
)JS";

}  // namespace

Service openerService(UrlAllowList allowList) {
  Service service("opener");
  service.pageScripts.emplace_back(kLinkRoutingScript);
  service.add("open_url", Runs::here, [allowList = std::move(allowList)](const Call& call) -> Json {
    std::string url = stringArgument(call, "url");
    if (!allowList.allows(url)) throw Error(std::string(kUrlRefused));
    if (std::optional<std::string> failure = call.app.openWithDefaultHandler(url)) {
      throw Error("the url could not be opened: " + *failure);
    }
    return nullptr;
  });
  return service;
}

}  // namespace nook::shell
