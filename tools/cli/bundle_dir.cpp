/*
 * Whole files are read into memory and passed through the JSON parser and the schema; the bundle
 * loader then asks for each file by digest through a callback.
 */
#include "cli/bundle_dir.hpp"

#include <fstream>
#include <iterator>

#include "content/json.hpp"
#include "content/schema.hpp"

namespace nook::cli {

Bytes readFileBytes(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as stored; digests and sizes are taken from them.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path.string() + ": cannot be read");
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Manifest readBundleManifest(const std::filesystem::path& dir) {
  return schema::validate(manifestSchema(), parseJson(readFileBytes(dir / "manifest.json")));
}

LoadedBundle loadBundleDir(const std::filesystem::path& dir) {
  return loadBundle(readBundleManifest(dir), [&](const FileRequest& f) { return readFileBytes(dir / f.sha256); });
}

}  // namespace nook::cli
