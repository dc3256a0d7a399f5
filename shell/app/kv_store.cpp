#include "app/kv_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/private_directory.hpp"
#include "base/error.hpp"

namespace nook::shell {
namespace fs = std::filesystem;

namespace {

// Bigger than any saved game by far; a larger file is not ours to load into memory.
constexpr std::uintmax_t kMaxStoreFileBytes = 16u << 20;

std::string systemError(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

std::string randomSuffix() {
  std::array<unsigned char, 6> bytes{};
  if (getentropy(bytes.data(), bytes.size()) != 0) throw Error(systemError("no random bytes"));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// What `"key": value` takes in the file: the value is written one level in, so each of its
// line breaks carries two more spaces than in its own text (texts hold no raw line breaks).
std::size_t memberBytesOf(const std::string& key, const Json& value) {
  const std::string text = prettyJson(value);
  return jsonText(Json(key)).size() + 2 + text.size() +
         2 * static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// "{}\n" when empty; else "{", each member on its own line two spaces in, commas between, "\n}\n".
std::size_t fileBytes(std::size_t members, std::size_t memberBytes) {
  return members == 0 ? 3 : 3 + 4 * members + memberBytes;
}

// Holds an exclusive lock on the store's directory while one instance reads and replaces its
// file, so that two instances saving at once cannot each miss the other's changes.
class DirectoryLock {
 public:
  explicit DirectoryLock(const fs::path& directory)
      : fd_(::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;  // the save still goes ahead, as it did before there were locks
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_;
};

}  // namespace

// The file's identity and age: a save by another instance renames a new file over it.
KvStore::Stamp KvStore::stampOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return {true, static_cast<std::uintmax_t>(st.st_dev), static_cast<std::uintmax_t>(st.st_ino),
          static_cast<std::uintmax_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

KvStore::KvStore(fs::path file, Json values, Stamp stamp)
    : file_(std::move(file)), values_(std::move(values)), stamp_(stamp) {
  countAll();
}

void KvStore::countAll() {
  memberBytes_.clear();
  std::size_t sum = 0;
  for (const auto& [key, value] : values_.items()) sum += memberBytes_[key] = memberBytesOf(key, value);
  bytes_ = fileBytes(values_.size(), sum);
}

Json KvStore::readFile(const fs::path& file) {
  const std::string name = file.filename().string();
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    if (ec) throw Error("store " + name + " cannot be read: " + ec.message());
    return Json::object();
  }
  std::uintmax_t size = fs::file_size(file, ec);
  if (ec) throw Error("store " + name + " cannot be read: " + ec.message());
  if (size > kMaxStoreFileBytes) throw Error("store " + name + " is too large to open");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) throw Error("store " + name + " cannot be read");
  Json values;
  try {
    values = parseJson(text.str());
  } catch (const std::exception& e) {
    throw Error("store " + name + " does not parse: " + e.what());
  }
  if (!values.is_object()) throw Error("store " + name + " does not hold a JSON object");
  return values;
}

KvStore KvStore::open(fs::path file) {
  removeStaleTemporaries(file);
  const Stamp stamp = stampOf(file);
  Json values = readFile(file);
  return KvStore(std::move(file), std::move(values), stamp);
}

void KvStore::reload() {
  const Stamp stamp = stampOf(file_);
  values_ = readFile(file_);
  stamp_ = stamp;
  changed_.clear();
  countAll();
}

bool KvStore::refresh() {
  const Stamp stamp = stampOf(file_);
  if (stamp == stamp_) return false;
  Json merged = stamp.exists ? readFile(file_) : Json::object();
  for (const std::string& key : changed_) {
    if (auto it = values_.find(key); it != values_.end()) merged[key] = *it;
    else merged.erase(key);
  }
  values_ = std::move(merged);
  stamp_ = stamp;
  countAll();
  return true;
}

std::string KvStore::text() const { return prettyJson(values_) + "\n"; }

namespace {

std::string tooLarge(const fs::path& file) {
  return "store " + file.filename().string() + " would grow beyond " + std::to_string(kMaxStoreFileBytes >> 20) +
         " MiB, more than it can open again";
}

}  // namespace

void KvStore::set(const std::string& key, Json value) {
  const std::size_t member = memberBytesOf(key, value);
  const auto old = memberBytes_.find(key);
  const std::size_t members = values_.size() + (old == memberBytes_.end() ? 1 : 0);
  const std::size_t sum = bytes_ - fileBytes(values_.size(), 0) + member - (old == memberBytes_.end() ? 0 : old->second);
  const std::size_t bytes = fileBytes(members, sum);
  if (bytes > kMaxStoreFileBytes) throw Error(tooLarge(file_) + "; " + key + " was not set");
  values_[key] = std::move(value);
  memberBytes_[key] = member;
  bytes_ = bytes;
  changed_.insert(key);
}

bool KvStore::erase(const std::string& key) {
  changed_.insert(key);
  const auto old = memberBytes_.find(key);
  if (old == memberBytes_.end()) return false;
  const std::size_t sum = bytes_ - fileBytes(values_.size(), 0) - old->second;
  memberBytes_.erase(old);
  values_.erase(key);
  bytes_ = fileBytes(values_.size(), sum);
  return true;
}

void KvStore::clear() {
  for (const auto& [key, value] : values_.items()) changed_.insert(key);
  values_ = Json::object();
  countAll();
}

bool KvStore::save(const FileWriter& write) {
  if (std::error_code ec = createPrivateDirectories(file_.parent_path())) {
    throw Error("store " + file_.filename().string() + " was not saved: " + ec.message());
  }
  DirectoryLock lock(file_.parent_path());
  const bool tookIn = refresh();
  if (bytes_ > kMaxStoreFileBytes) throw Error(tooLarge(file_) + "; it was not saved");
  write(file_, text());
  stamp_ = stampOf(file_);
  changed_.clear();
  return tookIn;
}

void writeFileAtomically(const fs::path& file, std::string_view bytes) {
  const std::string name = file.filename().string();
  const fs::path temporary = file.parent_path() / ("." + name + "." + randomSuffix() + ".tmp");
  auto fail = [&](std::string_view what) {
    std::string message = "store " + name + " was not saved: " + systemError(what);
    ::unlink(temporary.c_str());
    throw Error(message);
  };

  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) fail("creating the temporary file");
  for (std::size_t written = 0; written < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int saved = errno;
      ::close(fd);
      errno = saved;
      fail("writing");
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    fail("flushing");
  }
  if (::close(fd) != 0) fail("closing");
  if (::rename(temporary.c_str(), file.c_str()) != 0) fail("replacing the file");
  // The rename itself is durable only once the directory is flushed too.
  int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

namespace {

// ".<name>.<12 hex digits>.tmp", as writeFileAtomically names them.
bool isTemporaryOf(const std::string& candidate, const std::string& name) {
  const std::string prefix = "." + name + ".";
  if (candidate.size() != prefix.size() + 12 + 4 || !candidate.starts_with(prefix) || !candidate.ends_with(".tmp")) {
    return false;
  }
  return std::all_of(candidate.begin() + static_cast<std::ptrdiff_t>(prefix.size()), candidate.end() - 4,
                     [](unsigned char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); });
}

}  // namespace

void removeStaleTemporaries(const fs::path& file) {
  const std::string name = file.filename().string();
  std::error_code ec;
  const auto staleBefore = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  for (fs::directory_iterator it(file.parent_path().empty() ? "." : file.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!isTemporaryOf(it->path().filename().string(), name) || !it->is_regular_file(ec)) continue;
    if (auto written = fs::last_write_time(it->path(), ec); !ec && written < staleBefore) fs::remove(it->path(), ec);
  }
}

bool isStoreFileName(std::string_view name) {
  if (name.size() < 6 || name.size() > 128 || !name.ends_with(".json")) return false;
  if (name.front() == '.' || name.front() == '-') return false;
  for (unsigned char c : name) {
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  }
  return true;
}

fs::path userDataDirectory(const std::function<const char*(const char*)>& getenv,
                           std::string_view applicationId) {
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return fs::path(xdg) / applicationId;
  const char* home = getenv("HOME");
  if (home && *home == '/') return fs::path(home) / ".local" / "share" / applicationId;
  throw Error("no data directory: neither XDG_DATA_HOME nor HOME is an absolute path");
}

}  // namespace nook::shell
