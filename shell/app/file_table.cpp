#include "app/file_table.hpp"

#include <brotli/decode.h>

#include <algorithm>

#include "base/error.hpp"

namespace nook::shell {

FileTable::FileTable(std::span<const EmbeddedEntry> entries, const std::uint8_t* blob)
    : entries_(entries), blob_(blob) {}

const EmbeddedEntry* FileTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const EmbeddedEntry& e, std::string_view p) { return e.path < p; });
  return it != entries_.end() && it->path == path ? &*it : nullptr;
}

const EmbeddedEntry* FileTable::lookup(std::string_view requestPath) const {
  std::string path(requestPath);
  if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  if (const EmbeddedEntry* e = find(path)) return e;
  if (const EmbeddedEntry* e = find(path + ".html")) return e;
  std::string dir = path;
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  if (const EmbeddedEntry* e = find(dir + "/index.html")) return e;
  return find("/index.html");
}

std::string FileTable::read(const EmbeddedEntry& entry) const {
  std::string out(entry.rawSize, '\0');
  std::size_t decoded = out.size();
  BrotliDecoderResult result = BrotliDecoderDecompress(
      entry.size, blob_ + entry.offset, &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.rawSize) {
    throw Error("embedded file " + std::string(entry.path) + " does not decompress");
  }
  return out;
}

std::optional<std::string> decodeUrlPath(std::string_view path) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      out += path[i];
      continue;
    }
    if (i + 2 >= path.size()) return std::nullopt;
    int high = hex(path[i + 1]), low = hex(path[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace nook::shell
