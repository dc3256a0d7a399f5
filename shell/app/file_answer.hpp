#pragma once
// Answers to requests for embedded files, made off the main thread: the entry decompressed, the
// HTML policy with fresh nonces, and single byte ranges. A file that is asked for in ranges (the
// music, as a media element plays and seeks) stays decompressed for the ranges after it, within
// a small budget, rather than being decompressed whole again for each one.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/csp.hpp"
#include "app/file_table.hpp"

namespace nook::shell {

struct FileAnswer {
  unsigned status = 200;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;  // besides the content type
  // The body is `length` bytes of `bytes` from `offset`, so a range is answered without a copy.
  std::shared_ptr<const std::string> bytes;
  std::size_t offset = 0, length = 0;
  std::string failure;  // why the answer is 500, for the error output

  std::string_view body() const { return bytes ? std::string_view(*bytes).substr(offset, length) : std::string_view(); }
  std::size_t total = 0;  // bytes of the whole entry
};

class FileResponder {
 public:
  static constexpr std::size_t kKeptBytes = 16u << 20;  // decompressed entries kept for ranges

  FileResponder(const FileTable& files, const ContentSecurityPolicy& policy);

  // Any thread. `rangeHeader` is the request's Range header, empty when there is none.
  FileAnswer answer(const EmbeddedEntry& entry, std::string_view rangeHeader);

  // The same in two steps, so that the answer can go out before its body is there: the status,
  // the headers and which bytes of the entry (no body yet; not for HTML, whose body makes its
  // policy), then the entry's bytes, which may take a while.
  FileAnswer head(const EmbeddedEntry& entry, std::string_view rangeHeader) const;
  std::shared_ptr<const std::string> contents(const EmbeddedEntry& entry, std::string_view rangeHeader);

  // How many times an entry was decompressed (for tests and figures).
  std::size_t decompressions() const;

 private:
  const FileTable& files_;
  const ContentSecurityPolicy& policy_;
  mutable std::mutex mutex_;
  std::list<std::pair<const EmbeddedEntry*, std::shared_ptr<const std::string>>> kept_;  // newest first
  std::size_t keptBytes_ = 0;
  std::size_t decompressions_ = 0;
};

}  // namespace nook::shell
