#pragma once
// The bundle manifest: every file by path, kind and digest, and the relations content start-up
// uses to compare bundles.
#include <cstdint>
#include <string>
#include <vector>

#include "content/schema.hpp"

namespace nook {

enum class FileKind { json, model, texture, audio };

struct FileEntry {
  std::string path;
  FileKind kind = FileKind::json;
  std::string sha256;
  std::int64_t size = 0;
  bool operator==(const FileEntry&) const = default;
};

struct Manifest {
  std::int64_t format = 1;
  std::string version;
  std::string createdAt;
  std::string entry;
  std::vector<FileEntry> files;
  bool operator==(const Manifest&) const = default;
};

const schema::Schema<Manifest>& manifestSchema();

// The entry for a bundle path, or null.
const FileEntry* findFile(const Manifest& manifest, const std::string& path);

// Same list of (path, sha256) at each position.
bool sameFiles(const Manifest& a, const Manifest& b);
// a's version is greater, or equal with a later creation instant.
bool isNewer(const Manifest& a, const Manifest& b);
// The identity a rejected bundle is remembered by: version and creation time.
bool sameIdentity(const Manifest& a, const Manifest& b);

}  // namespace nook
