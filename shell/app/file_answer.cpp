/*
 * Turns an embedded entry and a Range header into a status, headers and a window onto shared
 * bytes. HTML is read and prepared afresh for each answer, while other files take their status and
 * window from head() and their bytes from contents(). Bytes read for a range request go into a
 * list bounded by size, which the mutex guards together with its byte total and the decompression
 * count.
 */
#include "app/file_answer.hpp"

#include "app/byte_range.hpp"
#include "app/content_type.hpp"

namespace nook::shell {

FileResponder::FileResponder(const FileTable& files, const ContentSecurityPolicy& policy)
    : files_(files), policy_(policy) {}

std::size_t FileResponder::decompressions() const {
  std::lock_guard lock(mutex_);
  return decompressions_;
}

// Finds a kept copy by the entry's address, so requests share one only when they pass the same
// entry object. Decompression runs without the lock, so other threads can fetch kept copies
// meanwhile.
std::shared_ptr<const std::string> FileResponder::contents(const EmbeddedEntry& entry, std::string_view rangeHeader) {
  const bool keep = !rangeHeader.empty();
  {
    std::lock_guard lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->first == &entry) {
        // Splicing moves the node without invalidating `it`, so it->second can still be read
        // afterwards.
        kept_.splice(kept_.begin(), kept_, it);
        return it->second;
      }
    }
    ++decompressions_;
  }
  auto bytes = std::make_shared<const std::string>(files_.read(entry));
  // An entry above the budget would push out all the others and then itself.
  if (keep && bytes->size() <= kKeptBytes) {
    std::lock_guard lock(mutex_);
    // Two ranges of one entry may have been decompressed side by side; one copy is kept.
    std::erase_if(kept_, [&](const auto& k) {
      if (k.first != &entry) return false;
      keptBytes_ -= k.second->size();
      return true;
    });
    kept_.emplace_front(&entry, bytes);
    keptBytes_ += bytes->size();
    while (keptBytes_ > kKeptBytes) {
      keptBytes_ -= kept_.back().second->size();
      kept_.pop_back();
    }
  }
  return bytes;
}

FileAnswer FileResponder::head(const EmbeddedEntry& entry, std::string_view rangeHeader) const {
  FileAnswer answer;
  answer.total = entry.rawSize;
  answer.length = entry.rawSize;
  answer.contentType = std::string(contentTypeFor(entry.path));
  answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
  answer.headers.emplace_back("Cache-Control", "no-cache");
  // Media elements ask for ranges when they seek.
  answer.headers.emplace_back("Accept-Ranges", "bytes");
  const std::string total = std::to_string(entry.rawSize);
  const ByteRange range = parseByteRange(rangeHeader, entry.rawSize);
  if (range.kind == ByteRange::unsatisfiable) {
    answer.headers.emplace_back("Content-Range", "bytes */" + total);
    answer.length = 0;
    answer.status = 416;
  } else if (range.kind == ByteRange::partial) {
    answer.headers.emplace_back("Content-Range",
                                "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" + total);
    answer.offset = range.first;
    // Both ends are inclusive: 100-199 gives 199 - 100 + 1 = 100 bytes.
    answer.length = range.last - range.first + 1;
    answer.status = 206;
  }
  return answer;
}

FileAnswer FileResponder::answer(const EmbeddedEntry& entry, std::string_view rangeHeader) {
  try {
    if (isHtmlPath(entry.path)) {  // always whole
      HtmlAnswer prepared = prepareHtmlAnswer(files_.read(entry), policy_);
      FileAnswer answer;
      answer.bytes = std::make_shared<const std::string>(std::move(prepared.body));
      // Filling in the nonces can change the length, so the prepared body is measured instead of
      // using rawSize.
      answer.total = answer.length = answer.bytes->size();
      answer.contentType = std::string(contentTypeFor(entry.path));
      answer.headers.emplace_back("Content-Security-Policy", std::move(prepared.policy));
      answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
      answer.headers.emplace_back("Cache-Control", "no-cache");
      return answer;
    }
    FileAnswer answer = head(entry, rangeHeader);
    answer.bytes = contents(entry, rangeHeader);
    return answer;
  } catch (const std::exception& e) {
    FileAnswer failed;
    failed.status = 500;
    failed.failure = e.what();
    return failed;
  }
}

}  // namespace nook::shell
