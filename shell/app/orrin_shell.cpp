#include "app/orrin_shell.hpp"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/error.hpp"

namespace nook::shell {

bool sandboxed() { return std::getenv("APP_SANDBOX_CONTAINER_ID") != nullptr; }

ShareRequest decodeShareRequest(const Call& call) {
  const Json& payload = recordArgument(call, "payload");
  return {stringField(call, "payload", payload, "text")};
}

AppearanceRequest decodeAppearanceRequest(const Call& call) {
  const Json& payload = recordArgument(call, "payload");
  std::string appearance = stringField(call, "payload", payload, "appearance");
  std::string background = stringField(call, "payload", payload, "background");
  if (appearance != "light" && appearance != "dark") {
    throwArgumentError(call.command, "payload",
                       "unknown variant " + appearance + " of field appearance, expected light or dark");
  }
  return {appearance == "dark" ? Appearance::dark : Appearance::light, std::move(background)};
}

namespace {

void postOrThrow(Application& app, std::function<void()> task) {
  if (std::optional<std::string> failure = app.post(std::move(task))) throw Error(*failure);
}

}  // namespace

Service orrinShellService() {
  Service service("orrin-shell");

  service.add("channel", Runs::here, [](const Call&) -> Json {
    return sandboxed() ? "mac-app-store" : "direct";
  });

  service.add("request_review", Runs::pool, [](const Call& call) -> Json {
    if (!sandboxed()) return nullptr;
    // Answered without waiting: the system decides whether a prompt shows at all.
    postOrThrow(call.app, [&app = call.app] { app.requestStoreReview(); });
    return nullptr;
  });

  service.add("share", Runs::pool, [](const Call& call) -> Json {
    decodeShareRequest(call);  // a malformed request is still an argument error
    throw Error(std::string(kUnsupported));
  });

  // What each window was last given, touched only on the main thread: a repeated request
  // changes nothing, since reloading the theme costs the main thread tens of milliseconds.
  struct Applied {
    std::optional<Appearance> appearance;
    std::optional<Rgba> background;
  };
  auto applied = std::make_shared<std::map<std::string, Applied>>();
  // What each window is to be given and not yet applied. A burst of requests (a theme toggled
  // over and over) merges here while one task is queued for the window, and that task applies
  // the burst's outcome once instead of every step of it.
  struct Wanted {
    Appearance appearance = Appearance::light;
    std::optional<Rgba> background;  // kept from an earlier request of the burst when unparsable
    bool queued = false;
  };
  struct Requests {
    std::mutex mutex;
    std::map<std::string, Wanted> byWindow;
  };
  auto requests = std::make_shared<Requests>();
  // On the service's own worker, so that requests merge in the order the page sent them.
  service.add("appearance", Runs::serial, [applied, requests](const Call& call) -> Json {
    AppearanceRequest request = decodeAppearanceRequest(call);
    std::optional<Rgba> color = parseColor(request.background);
    for (const std::shared_ptr<Window>& window : call.app.windows()) {
      {
        std::lock_guard lock(requests->mutex);
        Wanted& wanted = requests->byWindow[window->label()];
        wanted.appearance = request.appearance;
        if (color) wanted.background = color;
        if (std::exchange(wanted.queued, true)) continue;
      }
      // Theme first, then both backgrounds; the answer follows once the change is queued.
      auto apply = [window, applied, requests] {
        Wanted wanted;
        {
          std::lock_guard lock(requests->mutex);
          auto it = requests->byWindow.find(window->label());
          if (it == requests->byWindow.end()) return;
          wanted = it->second;
          requests->byWindow.erase(it);
        }
        Applied& last = (*applied)[window->label()];
        if (last.appearance != wanted.appearance) {
          window->setAppearance(wanted.appearance);
          last.appearance = wanted.appearance;
        }
        if (wanted.background && last.background != wanted.background) {
          window->setBackgroundColor(*wanted.background);
          window->setWebViewBackgroundColor(*wanted.background);
          last.background = wanted.background;
        }
      };
      if (std::optional<std::string> failure = call.app.post(std::move(apply))) {
        std::lock_guard lock(requests->mutex);
        requests->byWindow.erase(window->label());
        throw Error(*failure);
      }
    }
    return nullptr;
  });

  return service;
}

}  // namespace nook::shell
