#pragma once
// A bundle as files on disk: <dir>/manifest.json and <dir>/<sha256> per file, the layout the
// page fetches from /bundle/.
#include <filesystem>

#include "content/bundle_loader.hpp"

namespace nook::cli {

Bytes readFileBytes(const std::filesystem::path& path);
// Reads and validates <dir>/manifest.json; throws its failure.
Manifest readBundleManifest(const std::filesystem::path& dir);
// Loads the bundle in <dir> as the page loads the carried bundle.
LoadedBundle loadBundleDir(const std::filesystem::path& dir);

}  // namespace nook::cli
