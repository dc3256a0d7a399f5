#pragma once
// Which window may call which command. Permissions are named sets of allowed and denied
// commands ("store|get"); a window's capability lists permission names, and a deny anywhere in
// it wins over an allow.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nook::shell {

struct Permission {
  std::vector<std::string> allow;     // "service|command"
  std::vector<std::string> deny;
  std::vector<std::string> includes;  // other permission names, e.g. a service's "default"

  static Permission allowing(std::string command) { return {{std::move(command)}, {}, {}}; }
  static Permission denying(std::string command) { return {{}, {std::move(command)}, {}}; }
  static Permission including(std::vector<std::string> names) { return {{}, {}, std::move(names)}; }
};

class PermissionTable {
 public:
  void define(std::string name, Permission permission);

  // Grants the named permissions to the window `label`; throws nook::Error naming an unknown
  // permission, so a typo fails at start-up instead of silently granting nothing.
  void grant(std::string label, const std::vector<std::string>& permissions);

  bool permits(std::string_view label, std::string_view command) const;

 private:
  struct Resolved {
    std::set<std::string, std::less<>> allow, deny;
  };
  void resolve(const std::string& name, Resolved& into, int depth) const;

  std::map<std::string, Permission, std::less<>> definitions_;
  std::map<std::string, Resolved, std::less<>> windows_;
};

// The shell's permission names and the grant of the window `main`.
PermissionTable gameShellPermissions();

}  // namespace nook::shell
