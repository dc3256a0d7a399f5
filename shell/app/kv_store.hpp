#pragma once
// The key-value store: one JSON object per file in the user's data directory, written with
// two-space indentation. A file that cannot be read as a JSON object is never overwritten:
// opening it fails and the file stays exactly as it was.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "content/json.hpp"

namespace nook::shell {

using FileWriter = std::function<void(const std::filesystem::path& file, std::string_view bytes)>;
void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

class KvStore {
 public:
  // A missing file opens as an empty store (the file appears on the first save). Throws
  // nook::Error when the file exists but cannot be read, does not parse or is not an object.
  // Stale temporary files of earlier writes are removed first.
  static KvStore open(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }
  Json& values() { return values_; }
  const Json& values() const { return values_; }

  // Reads the file again; on failure throws and keeps the values in memory.
  void reload();

  // Sets `key`, unless the file would then be too large to open again: then throws
  // nook::Error and the values stay as they were.
  void set(const std::string& key, Json value);

  // Writes the values to the file atomically: either the old or the new file survives a crash.
  // Refuses (throws nook::Error, writes nothing) when the file would be too large to open again.
  void save(const FileWriter& write = writeFileAtomically) const;

  // The file's text for the current values.
  std::string text() const;

 private:
  KvStore(std::filesystem::path file, Json values);
  static Json readFile(const std::filesystem::path& file);

  std::filesystem::path file_;
  Json values_;
};

// Writes `bytes` to a new temporary file beside `file`, flushes it to disk, renames it over
// `file` and flushes the directory. On failure removes the temporary file, leaves `file` as it
// was and throws nook::Error.
void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Removes the temporary files that writeFileAtomically left beside `file` when the process ended
// between writing and renaming. Only files older than a minute go: a younger one may belong to a
// second instance that is writing right now.
void removeStaleTemporaries(const std::filesystem::path& file);

// A store name the page may use: a plain file name ending in ".json", no directories.
bool isStoreFileName(std::string_view name);

// $XDG_DATA_HOME/<applicationId> when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/<applicationId>. Throws nook::Error when neither gives a directory.
std::filesystem::path userDataDirectory(const std::function<const char*(const char*)>& getenv,
                                        std::string_view applicationId);

}  // namespace nook::shell
