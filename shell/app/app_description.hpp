#pragma once
// What the shell is, fixed when the executable is built and read-only while it runs: product
// name, version, identifier, the embedded files, the policy, the permissions and the window.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/color.hpp"
#include "app/csp.hpp"
#include "app/file_table.hpp"
#include "app/permissions.hpp"
#include "app/url_policy.hpp"

namespace nook::shell {

// The app-local origin the window's page and its files are served under.
inline constexpr std::string_view kAppScheme = "nook";
inline constexpr std::string_view kAppHost = "app";
inline constexpr std::string_view kAppOrigin = "nook://app";

struct Icon {
  int size;                          // width and height in pixels
  std::span<const std::uint8_t> rgba;  // size * size * 4 bytes
};

struct WindowDescription {
  std::string label = "main";
  std::string page = "game/index.html";  // app path of the content
  std::string title;
  int width = 1600, height = 900;        // inner size at creation, logical pixels
  int minWidth = 900, minHeight = 560;
  Rgba background = kWindowBackground;   // window and web view, before the page paints
};

struct AppDescription {
  std::string productName;
  std::string version;
  std::string applicationId;
  const FileTable* files = nullptr;
  ContentSecurityPolicy policy{{}};
  PermissionTable permissions;
  UrlAllowList allowList{{}, {}};
  WindowDescription window;
  std::vector<Icon> icons;  // the default window icon (32 x 32) first
  std::filesystem::path dataDirectory;

  std::string pageUrl() const { return std::string(kAppOrigin) + "/" + window.page; }
};

// Builds and checks the description; throws nook::Error saying what is wrong.
AppDescription buildAppDescription(const FileTable& files, std::span<const Icon> icons);

}  // namespace nook::shell
