#include "app/permissions.hpp"

#include "base/error.hpp"

namespace nook::shell {

void PermissionTable::define(std::string name, Permission permission) {
  definitions_[std::move(name)] = std::move(permission);
}

void PermissionTable::resolve(const std::string& name, Resolved& into, int depth) const {
  auto it = definitions_.find(name);
  if (it == definitions_.end()) throw Error("unknown permission " + name);
  if (depth > 8) throw Error("permission " + name + " includes itself");
  for (const std::string& command : it->second.allow) into.allow.insert(command);
  for (const std::string& command : it->second.deny) into.deny.insert(command);
  for (const std::string& included : it->second.includes) resolve(included, into, depth + 1);
}

void PermissionTable::grant(std::string label, const std::vector<std::string>& permissions) {
  Resolved resolved;
  for (const std::string& name : permissions) resolve(name, resolved, 0);
  windows_[std::move(label)] = std::move(resolved);
}

bool PermissionTable::permits(std::string_view label, std::string_view command) const {
  auto it = windows_.find(label);
  if (it == windows_.end()) return false;
  return it->second.allow.contains(command) && !it->second.deny.contains(command);
}

PermissionTable gameShellPermissions() {
  PermissionTable table;
  auto allowOne = [&](const std::string& service, const std::string& command) {
    std::string dashed = command;
    for (char& c : dashed) c = c == '_' ? '-' : c;
    table.define(service + ":allow-" + dashed, Permission::allowing(service + "|" + command));
    table.define(service + ":deny-" + dashed, Permission::denying(service + "|" + command));
    return service + ":allow-" + dashed;
  };
  auto defaults = [&](const std::string& service, const std::vector<std::string>& commands) {
    Permission all;
    for (const std::string& command : commands) all.includes.push_back(allowOne(service, command));
    table.define(service + ":default", all);
  };

  // The window system's default queries; the game calls none of them, but the page's native
  // bridge asks whether the window is full screen before toggling it.
  defaults("app", {"name", "version"});
  defaults("window", {"is_fullscreen"});
  table.define("core:default", Permission::including({"app:default", "window:default"}));
  // Defined so they can be granted one by one; none of these is in a default set.
  allowOne("window", "close");
  allowOne("window", "set_fullscreen");
  allowOne("window", "set_title");
  allowOne("app", "exit");

  defaults("store", {"load", "get_store", "get", "set", "has", "delete", "clear", "reset", "keys",
                     "values", "entries", "length", "reload", "save"});
  // Only open_url, and only for the allow-list, which the opener checks on every call.
  defaults("opener", {"open_url"});
  defaults("orrin-shell", {"channel", "request_review", "appearance", "share"});

  table.grant("main", {"core:default", "window:allow-close", "window:allow-set-fullscreen",
                       "app:allow-exit", "store:default", "opener:default",
                       "orrin-shell:default"});
  return table;
}

}  // namespace nook::shell
