/*
 * Lets a test drive a Channel without a real main loop: `call` dispatches a command, then keeps
 * asking FakeApplication to run what was posted until the answer callback has fired. Posting takes
 * a mutex and signals a condition variable, so a worker thread may post while the test waits. The
 * window's events and the application's other records have no lock, so read them once whatever may
 * write them has finished.
 */
#pragma once
// A stand-in for the window system in unit tests: posted tasks queue up until the test runs
// them, the way the main loop would, and windows record what was done to them. Also a temporary
// directory that goes with the test, and a small embedded file table.
#include <brotli/encode.h>
#include <stdlib.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "app/channel.hpp"
#include "app/file_table.hpp"

namespace nook::shell::testing {

struct TempDir {
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nook-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer; `path` then copies the
    // finished name.
    path = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// A small file table built the way nook-embed builds the real one.
struct FileTableFixture {
  explicit FileTableFixture(std::vector<std::pair<std::string, std::string>> files) {
    std::sort(files.begin(), files.end());
    for (auto& [path, body] : files) {
      std::string out(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
      std::size_t size = out.size();
      // `size` goes in as the buffer's capacity and comes back as the compressed length, which is
      // why only that much of `out` is kept below.
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                            reinterpret_cast<const std::uint8_t*>(body.data()), &size,
                            reinterpret_cast<std::uint8_t*>(out.data()));
      paths.push_back(path);
      // The offset is the blob's size before this body is appended: bodies that compress to 20 and
      // 30 bytes start at 0 and 20.
      entries.push_back({{}, blob.size(), size, body.size()});
      blob += out.substr(0, size);
    }
    // Paths are set after the last push_back, because growing `paths` can move its strings and
    // leave a view taken earlier dangling.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].path = paths[i];
  }
  FileTableFixture(std::initializer_list<std::pair<std::string, std::string>> list)
      : FileTableFixture(std::vector<std::pair<std::string, std::string>>(list)) {}
  // Points into this fixture's storage, so the fixture must outlive the table and stay unchanged
  // meanwhile.
  FileTable table() const { return {entries, reinterpret_cast<const std::uint8_t*>(blob.data())}; }
  std::string resolve(std::string_view path) const {
    const EmbeddedEntry* e = table().lookup(path);
    return e ? std::string(e->path) : "(none)";
  }

  std::vector<std::string> paths;
  std::vector<EmbeddedEntry> entries;
  std::string blob;
};

class RecordingWindow final : public Window {
 public:
  explicit RecordingWindow(std::string label = "main") : label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  void setAppearance(Appearance a) override { log(a == Appearance::dark ? "theme dark" : "theme light"); }
  void setBackgroundColor(Rgba c) override { log("window " + hex(c)); }
  void setWebViewBackgroundColor(Rgba c) override { log("view " + hex(c)); }
  bool isFullscreen() const override { return fullscreen; }
  void setFullscreen(bool on) override { fullscreen = on; }
  void setTitle(const std::string& title) override { log("title " + title); }
  void close() override { log("close"); }
  void sendPageEvent(const std::string& name) override { log("page event " + name); }

  std::vector<std::string> events;
  bool fullscreen = false;

 private:
  // Two lower-case digits for each channel with alpha last: 255, 128, 0, 255 becomes "ff8000ff".
  static std::string hex(Rgba c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return text;
  }
  void log(std::string e) { events.push_back(std::move(e)); }
  std::string label_;
};

class FakeApplication final : public Application {
 public:
  std::optional<std::string> post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
    return std::nullopt;
  }
  std::vector<std::shared_ptr<Window>> windows() const override { return {window}; }
  std::optional<std::string> openWithDefaultHandler(const std::string& url) override {
    opened.push_back(url);
    return std::nullopt;
  }
  void requestStoreReview() override { ++reviews; }
  void exit(int status) override { exitStatus = status; }
  // Nothing looks at the disk: a test plays a change by calling the stored callback itself.
  void watchFile(const std::filesystem::path& file, std::function<void()> changed) override {
    watched.emplace_back(file, std::move(changed));
  }
  std::vector<std::pair<std::filesystem::path, std::function<void()>>> watched;

  // Runs posted tasks as the main loop would, waiting up to a second for the first `count`.
  void runPosted(std::size_t count = 1) {
    std::unique_lock lock(mutex_);
    // On a timeout the method goes on with however many tasks there are, possibly none.
    posted_.wait_for(lock, std::chrono::seconds(1), [&] { return tasks_.size() >= count; });
    // The queue is emptied and the mutex released before any task runs: a task that posts again
    // would otherwise deadlock, and what it posts waits for the next call.
    auto tasks = std::move(tasks_);
    tasks_.clear();
    lock.unlock();
    for (auto& task : tasks) task();
  }
  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

  std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();
  std::vector<std::string> opened;
  int reviews = 0;
  std::optional<int> exitStatus;

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<std::function<void()>> tasks_;
};

// Calls `command` and waits for its answer, running posted tasks like the main loop.
inline Outcome call(Channel& channel, FakeApplication& app, std::string_view command,
                    Json args = Json::object(), std::string_view label = "main") {
  std::optional<Outcome> answer;
  channel.dispatch(label, app.window, command, std::move(args), [&](Outcome o) { answer = std::move(o); });
  // An answer given during dispatch skips the loop. Otherwise each round waits up to a second, so
  // a command that posts nothing fails after about 50 seconds.
  for (int i = 0; i < 50 && !answer; ++i) app.runPosted();
  if (!answer) throw std::runtime_error("no answer to " + std::string(command));
  return *answer;
}

}  // namespace nook::shell::testing
