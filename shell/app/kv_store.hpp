#pragma once
// The key-value store: one JSON object per file in the user's data directory, written with
// two-space indentation. A file that cannot be read as a JSON object is never overwritten:
// opening it fails and the file stays exactly as it was.
#include <filesystem>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "content/json.hpp"

namespace nook::shell {

using FileWriter = std::function<void(const std::filesystem::path& file, std::string_view bytes)>;
void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// The same file may be open in two instances of the application. Each store writes only what it
// changed: a save takes what another instance saved since (under a lock on the directory) and
// puts its own changed keys over it, and reads pick up such a save as well.
class KvStore {
 public:
  // A missing file opens as an empty store (the file appears on the first save). Throws
  // nook::Error when the file exists but cannot be read, does not parse or is not an object.
  // Stale temporary files of earlier writes are removed first.
  static KvStore open(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }
  const Json& values() const { return values_; }

  // Reads the file again, dropping unsaved changes; on failure throws and keeps the values.
  void reload();

  // When the file was replaced since this store last read or wrote it (another instance saved),
  // takes its values with this store's unsaved changes over them. Throws nook::Error and keeps
  // the values when the file no longer reads as a JSON object.
  // Whether it took the file in.
  bool refresh();

  // Sets `key`, unless the file would then be too large to open again: then throws
  // nook::Error and the values stay as they were. Costs in proportion to the value, not the store.
  void set(const std::string& key, Json value);
  // Whether there was a value to remove.
  bool erase(const std::string& key);
  void clear();

  // Writes the values to the file atomically: either the old or the new file survives a crash.
  // Refuses (throws nook::Error, writes nothing) when the file would be too large to open again,
  // or when another instance left a file that does not read as a JSON object.
  // Whether it took in what another instance saved since.
  bool save(const FileWriter& write = writeFileAtomically);

  // The file's text for the current values, and its length, which is kept as values change.
  std::string text() const;
  std::size_t textBytes() const { return bytes_; }

  struct Stamp {
    bool exists = false;
    std::uintmax_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  // Of the file as this store last read or wrote it.
  const Stamp& stamp() const { return stamp_; }
  // Of the file as it is now; a missing file has the empty stamp.
  static Stamp stampOf(const std::filesystem::path& file);

 private:
  KvStore(std::filesystem::path file, Json values, Stamp stamp);
  static Json readFile(const std::filesystem::path& file);
  void countAll();
  void take(Json values);

  std::filesystem::path file_;
  Json values_;
  Stamp stamp_;                         // of the file as last read or written here
  std::set<std::string> changed_;       // keys set or removed since then
  std::unordered_map<std::string, std::size_t> memberBytes_;  // `"key": value` in the file
  std::size_t bytes_ = 0;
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
