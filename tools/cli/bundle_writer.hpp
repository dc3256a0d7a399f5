#pragma once
// Writes a content directory as a bundle: a manifest of every file, sorted by path, and one file
// per digest. The content's own bundle.json fixes version, creation time and entry, so the same
// sources always give the same output.
#include <filesystem>

#include "content/manifest.hpp"

namespace nook::cli {

inline constexpr const char* kBundleSettingsFile = "bundle.json";

// The manifest the content directory yields; throws when a file has no bundle path or kind.
Manifest manifestForContent(const std::filesystem::path& contentDir);
// Writes <outDir>/manifest.json and <outDir>/<sha256> per file; digest-named files of earlier
// bundles that the new one does not hold are removed.
Manifest writeBundle(const std::filesystem::path& contentDir, const std::filesystem::path& outDir);

}  // namespace nook::cli
