#include "app/window_service.hpp"

#include "base/error.hpp"

namespace nook::shell {
namespace {

Window& callingWindow(const Call& call) {
  if (!call.window) throw Error("the calling window is gone");
  return *call.window;
}

bool boolArgument(const Call& call, std::string_view name) {
  const Json& value = requireArgument(call, name);
  if (!value.is_boolean()) {
    throwArgumentError(call.command, name, std::string("expected a boolean, found ") + value.type_name());
  }
  return value.get<bool>();
}

}  // namespace

Service windowService() {
  Service service("window");
  service.add("is_fullscreen", Runs::here,
              [](const Call& call) -> Json { return callingWindow(call).isFullscreen(); });
  service.add("set_fullscreen", Runs::here, [](const Call& call) -> Json {
    callingWindow(call).setFullscreen(boolArgument(call, "fullscreen"));
    return nullptr;
  });
  service.add("set_title", Runs::here, [](const Call& call) -> Json {
    callingWindow(call).setTitle(stringArgument(call, "title"));
    return nullptr;
  });
  service.add("close", Runs::here, [](const Call& call) -> Json {
    callingWindow(call).close();
    return nullptr;
  });
  return service;
}

Service appService(std::string name, std::string version) {
  Service service("app");
  service.add("name", Runs::here, [name](const Call&) -> Json { return name; });
  service.add("version", Runs::here, [version](const Call&) -> Json { return version; });
  service.add("exit", Runs::here, [](const Call& call) -> Json {
    int status = 0;
    if (auto it = call.args.find("code"); it != call.args.end()) {
      if (!it->is_number_integer()) {
        throwArgumentError(call.command, "code", std::string("expected an integer, found ") + it->type_name());
      }
      status = it->get<int>();
    }
    call.app.exit(status);
    return nullptr;
  });
  return service;
}

}  // namespace nook::shell
