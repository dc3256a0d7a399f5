/*
 * Turns a content directory into a validated manifest and one digest-named copy of each distinct
 * file. The settings are read first, then a walk over the tree records path, kind, digest and
 * size, and the finished manifest drives the copying. Each distinct content is read once to hash
 * and again to copy, so the directory must not change during a run. The new manifest.json is
 * written after the copies it names.
 */
#include "cli/bundle_writer.hpp"

#include <algorithm>
#include <fstream>
#include <set>

#include "cli/bundle_dir.hpp"
#include "cli/sha256.hpp"
#include "content/json.hpp"
#include "content/value_types.hpp"

namespace nook::cli {
namespace fs = std::filesystem;
using namespace schema;

namespace {

struct BundleSettings {
  std::string version;
  std::string createdAt;
  std::string entry;
};

BundleSettings readSettings(const fs::path& contentDir) {
  static const Schema<BundleSettings> schema = object<BundleSettings>()
                                                   .field("version", &BundleSettings::version, types::version())
                                                   .field("createdAt", &BundleSettings::createdAt, types::timestamp())
                                                   .field("entry", &BundleSettings::entry, types::bundlePath())
                                                   .build();
  const auto path = contentDir / kBundleSettingsFile;
  try {
    return validate(schema, parseJson(readFileBytes(path)));
  } catch (const Error& e) {
    // Parser and schema see only bytes or values, so the path is added to their message here.
    throw Error(path.string() + ": " + e.what());
  }
}

FileKind kindOf(const std::string& path) {
  // Only the last extension counts and case matters: music/loop.ogg gives .ogg and so audio, while
  // .OGG would throw.
  const auto ext = fs::path(path).extension().string();
  if (ext == ".json") return FileKind::json;
  if (ext == ".png") return FileKind::texture;
  if (ext == ".glb" || ext == ".gltf" || ext == ".bin") return FileKind::model;
  if (ext == ".ogg" || ext == ".mp3" || ext == ".m4a" || ext == ".opus" || ext == ".wav") return FileKind::audio;
  throw Error(path + ": no bundle file kind for this extension");
}

void writeFile(const fs::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // A failed open leaves the stream in a failed state and the write does nothing, so this one test
  // covers the open too.
  if (!out) throw Error(path.string() + ": cannot be written");
}

}  // namespace

Manifest manifestForContent(const fs::path& contentDir) {
  const auto settings = readSettings(contentDir);
  Manifest m;
  m.version = settings.version;
  m.createdAt = settings.createdAt;
  m.entry = settings.entry;
  for (const auto& item : fs::recursive_directory_iterator(contentDir)) {
    if (!item.is_regular_file()) continue;
    // Relative with forward slashes on every platform, so content/textures/t000.png becomes
    // textures/t000.png.
    const auto path = fs::relative(item.path(), contentDir).generic_string();
    // Only the settings file at the top is left out; a bundle.json in a subdirectory has a longer
    // path and is treated as content.
    if (path == kBundleSettingsFile) continue;
    if (!isBundlePath(path)) throw Error(path + ": not a bundle path (lower-case segments, no '..')");
    const auto bytes = readFileBytes(item.path());
    m.files.push_back({path, kindOf(path), sha256Hex(bytes), static_cast<std::int64_t>(bytes.size())});
  }
  // Directory iteration has no specified order, so unsorted entries could differ between runs over
  // the same content.
  std::sort(m.files.begin(), m.files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  // The manifest must be one the loader accepts (the entry among the files, at least one file).
  return validate(manifestSchema(), manifestSchema().write(m));
}

Manifest writeBundle(const fs::path& contentDir, const fs::path& outDir) {
  const Manifest m = manifestForContent(contentDir);
  fs::create_directories(outDir);
  std::set<std::string> digests;
  for (const auto& f : m.files) {
    // Files with equal bytes share a digest and need one copy, though each path keeps its own
    // manifest entry.
    if (!digests.insert(f.sha256).second) continue;
    const auto bytes = readFileBytes(contentDir / f.path);
    writeFile(outDir / f.sha256, bytes.data(), bytes.size());
  }
  for (const auto& item : fs::directory_iterator(outDir)) {
    const auto name = item.path().filename().string();
    // The name test spares whatever is not named like a digest, manifest.json included.
    if (item.is_regular_file() && isSha256(name) && !digests.contains(name)) fs::remove(item.path());
  }
  const auto text = prettyJson(manifestSchema().write(m)) + "\n";
  writeFile(outDir / "manifest.json", text.data(), text.size());
  return m;
}

}  // namespace nook::cli
