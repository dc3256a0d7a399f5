#pragma once
// The directories the application keeps its files in, private to the user as the XDG base
// directory rules ask: what is missing of the path is created with mode 0700. WebKit and Mesa
// create their files inside with the usual 0644, so the directory is what keeps them to the user.
#include <filesystem>
#include <system_error>

namespace nook::shell {

// Creates the missing directories of `dir`, each with mode 0700; existing ones are left as they are.
std::error_code createPrivateDirectories(const std::filesystem::path& dir);

// The application's own directory (its data or its cache): created as above, and when it exists
// open to others (as earlier versions made it), closed to 0700.
std::error_code makeApplicationDirectory(const std::filesystem::path& dir);

}  // namespace nook::shell
