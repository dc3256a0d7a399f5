#include "content/manifest.hpp"

#include <set>

#include "content/value_types.hpp"

namespace nook {
using namespace schema;

const Schema<Manifest>& manifestSchema() {
  static const Schema<Manifest> schema = [] {
    Schema<FileKind> kind = oneOfWords<FileKind>(
        {{"json", FileKind::json}, {"model", FileKind::model}, {"texture", FileKind::texture}, {"audio", FileKind::audio}});
    Schema<FileEntry> file = object<FileEntry>()
                                 .field("path", &FileEntry::path, types::bundlePath())
                                 .field("kind", &FileEntry::kind, kind)
                                 .field("sha256", &FileEntry::sha256, types::sha256())
                                 .field("size", &FileEntry::size, integer(0))
                                 .build();
    return object<Manifest>()
        .field("format", &Manifest::format, literal(1))
        .field("version", &Manifest::version, types::version())
        .field("createdAt", &Manifest::createdAt, types::timestamp())
        .field("entry", &Manifest::entry, types::bundlePath())
        .field("files", &Manifest::files, arrayOf(file, 1))
        .rule([](const Manifest& m, Context& c) {
          std::set<std::string> seen;
          bool duplicate = false;
          for (const auto& f : m.files) duplicate = !seen.insert(f.path).second || duplicate;
          if (duplicate) c.reportAt({"files"}, "custom", "duplicate file paths");
          if (!seen.contains(m.entry)) c.reportAt({"entry"}, "custom", "entry is not among the files");
        })
        .build();
  }();
  return schema;
}

const FileEntry* findFile(const Manifest& manifest, const std::string& path) {
  for (const auto& f : manifest.files)
    if (f.path == path) return &f;
  return nullptr;
}

bool sameFiles(const Manifest& a, const Manifest& b) {
  if (a.files.size() != b.files.size()) return false;
  for (std::size_t i = 0; i < a.files.size(); ++i)
    if (a.files[i].path != b.files[i].path || a.files[i].sha256 != b.files[i].sha256) return false;
  return true;
}

bool isNewer(const Manifest& a, const Manifest& b) {
  if (const int v = compareVersions(a.version, b.version); v != 0) return v > 0;
  const auto ta = parseTimestamp(a.createdAt), tb = parseTimestamp(b.createdAt);
  return ta && tb && compareInstants(*ta, *tb) > 0;
}

bool sameIdentity(const Manifest& a, const Manifest& b) {
  return a.version == b.version && a.createdAt == b.createdAt;
}

}  // namespace nook
