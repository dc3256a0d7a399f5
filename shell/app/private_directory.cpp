/*
 * Walks up from the wanted directory to the first ancestor that exists, makes the missing ones
 * from the top down, and reports failures as error codes.
 */
#include "app/private_directory.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace nook::shell {

namespace fs = std::filesystem;

std::error_code createPrivateDirectories(const fs::path& dir) {
  std::error_code ec;
  std::vector<fs::path> missing;
  for (fs::path at = dir; !at.empty() && !fs::exists(at, ec); at = at.parent_path()) {
    if (ec) return ec;
    missing.push_back(at);
    // The root is its own parent, so without this the walk would never end.
    if (at == at.parent_path()) break;
  }
  if (ec) return ec;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Another instance may be making the same directory at the same moment.
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
  }
  // mkdir also gives EEXIST for a plain file of that name, so only this check proves a directory.
  if (!fs::is_directory(dir, ec)) return ec ? ec : std::make_error_code(std::errc::not_a_directory);
  return {};
}

std::error_code makeApplicationDirectory(const fs::path& dir) {
  if (std::error_code ec = createPrivateDirectories(dir)) return ec;
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) return {errno, std::generic_category()};
  // 0755 & 077 is 055, so it becomes 0700.
  if ((info.st_mode & 077) != 0 && ::chmod(dir.c_str(), info.st_mode & 0700) != 0) {
    return {errno, std::generic_category()};
  }
  return {};
}

}  // namespace nook::shell
