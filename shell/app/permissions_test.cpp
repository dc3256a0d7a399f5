#include "app/permissions.hpp"

#include <gtest/gtest.h>

#include "base/error.hpp"

namespace nook::shell {
namespace {

TEST(Permissions, MainWindowMayCallExactlyTheGrantedCommands) {
  PermissionTable table = gameShellPermissions();
  for (std::string_view command :
       {"store|load", "store|get_store", "store|get", "store|set", "store|has", "store|delete",
        "store|clear", "store|reset", "store|keys", "store|values", "store|entries",
        "store|length", "store|reload", "store|save", "opener|open_url", "orrin-shell|channel",
        "orrin-shell|request_review", "orrin-shell|appearance", "orrin-shell|share",
        "window|close", "window|set_fullscreen", "window|is_fullscreen", "app|exit",
        "app|name", "app|version"}) {
    EXPECT_TRUE(table.permits("main", command)) << command;
  }
  for (std::string_view command :
       {"window|set_title", "opener|open_path", "orrin-shell|launch", "store", "store|",
        "|get", "Store|get", "store|get ", "orrin-shell|channel|x"}) {
    EXPECT_FALSE(table.permits("main", command)) << command;
  }
  EXPECT_FALSE(table.permits("other", "orrin-shell|channel"));
}

TEST(Permissions, DenyWinsOverAllowAndUnknownNamesFail) {
  PermissionTable table = gameShellPermissions();
  table.grant("kiosk", {"orrin-shell:default", "orrin-shell:deny-share"});
  EXPECT_TRUE(table.permits("kiosk", "orrin-shell|appearance"));
  EXPECT_FALSE(table.permits("kiosk", "orrin-shell|share"));
  EXPECT_THROW(table.grant("x", {"orrin-shell:allow-everything"}), Error);
}

}  // namespace
}  // namespace nook::shell
