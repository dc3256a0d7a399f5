#pragma once
// The web files compiled into the executable, each compressed with Brotli on its own so that a
// request decompresses only the entry it asks for.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nook::shell {

struct EmbeddedEntry {
  std::string_view path;  // "/game/index.html"; the table is sorted by path
  std::uint64_t offset;   // into the compressed blob
  std::uint64_t size;     // compressed bytes
  std::uint64_t rawSize;  // bytes after decompression
};

class FileTable {
 public:
  FileTable(std::span<const EmbeddedEntry> entries, const std::uint8_t* blob);

  // The table linked into this executable.
  static const FileTable& embedded();

  const EmbeddedEntry* find(std::string_view path) const;

  // A request path resolved with the fallbacks: the path, the path + ".html", the path +
  // "/index.html", then the root "/index.html". Nothing only when even the root is missing.
  const EmbeddedEntry* lookup(std::string_view requestPath) const;

  // The decompressed bytes of one entry; throws nook::Error when the entry does not decompress
  // to its recorded size.
  std::string read(const EmbeddedEntry& entry) const;

  std::span<const EmbeddedEntry> entries() const { return entries_; }

 private:
  std::span<const EmbeddedEntry> entries_;
  const std::uint8_t* blob_;
};

// Percent escapes of a URL path decoded; nothing for malformed escapes or an encoded NUL.
std::optional<std::string> decodeUrlPath(std::string_view path);

}  // namespace nook::shell
