#include "app/orrin_shell.hpp"

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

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
  service.add("appearance", Runs::pool, [applied](const Call& call) -> Json {
    AppearanceRequest request = decodeAppearanceRequest(call);
    std::optional<Rgba> color = parseColor(request.background);
    // Theme first, then both backgrounds; the answer follows once the change is queued.
    for (const std::shared_ptr<Window>& window : call.app.windows()) {
      postOrThrow(call.app, [window, applied, a = request.appearance, color] {
        Applied& last = (*applied)[window->label()];
        if (last.appearance != a) {
          window->setAppearance(a);
          last.appearance = a;
        }
        if (color && last.background != color) {
          window->setBackgroundColor(*color);
          window->setWebViewBackgroundColor(*color);
          last.background = color;
        }
      });
    }
    return nullptr;
  });

  return service;
}

}  // namespace nook::shell
