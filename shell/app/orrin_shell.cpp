#include "app/orrin_shell.hpp"

#include <cstdlib>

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

  service.add("appearance", Runs::pool, [](const Call& call) -> Json {
    AppearanceRequest request = decodeAppearanceRequest(call);
    std::optional<Rgba> color = parseColor(request.background);
    // One message per change, posted in this order; the answer follows once they are queued.
    for (const std::shared_ptr<Window>& window : call.app.windows()) {
      postOrThrow(call.app, [window, a = request.appearance] { window->setAppearance(a); });
      if (color) {
        postOrThrow(call.app, [window, c = *color] { window->setBackgroundColor(c); });
        postOrThrow(call.app, [window, c = *color] { window->setWebViewBackgroundColor(c); });
      }
    }
    return nullptr;
  });

  return service;
}

}  // namespace nook::shell
