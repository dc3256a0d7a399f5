#include "app/store_service.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "app/kv_store.hpp"
#include "base/error.hpp"

namespace nook::shell {
namespace {

class Stores {
 public:
  explicit Stores(std::filesystem::path directory) : directory_(std::move(directory)) {}

  // Opening an open store is a no-op: the same store serves every later call. Whether it opened.
  bool load(const std::string& name) {
    if (open_.contains(name)) return false;
    open_.emplace(name, KvStore::open(directory_ / name));
    return true;
  }

  KvStore& get(const std::string& name) {
    auto it = open_.find(name);
    if (it == open_.end()) throw Error("store " + name + " is not loaded");
    return it->second;
  }

  bool isOpen(const std::string& name) const { return open_.contains(name); }

  // A store whose file stopped parsing is closed, so that no later save overwrites that file.
  void reload(const std::string& name) {
    KvStore& store = get(name);
    try {
      store.reload();
    } catch (const Error&) {
      open_.erase(name);
      throw;
    }
  }

 private:
  std::filesystem::path directory_;
  std::map<std::string, KvStore> open_;
};

// Saves queued per store. Once the application quits, a save with a later one of the same store
// still queued is skipped: the later one writes everything it would have, and its answer
// reaches no page anyway.
class QueuedSaves {
 public:
  void queued(const std::string& name) {
    std::lock_guard lock(mutex_);
    ++pending_[name];
  }
  void close() {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  // Worker: called as a save of `name` starts; whether it must write.
  bool mustWrite(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(name);
    if (it == pending_.end()) return true;  // queued before the count began
    const int later = --it->second;
    if (later == 0) pending_.erase(it);
    return !closing_ || later == 0;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> pending_;
  bool closing_ = false;
};

// Which changes of a store's file were another instance's: not this process's own saves, and
// each replaced file once. Saves run on the store's worker, the file's watch on the main thread.
class OthersSaves {
 public:
  void saving(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    ++files_[file].saving;
  }
  void saved(const std::filesystem::path& file, const KvStore::Stamp& stamp) {
    std::lock_guard lock(mutex_);
    File& f = files_[file];
    --f.saving;
    f.own = stamp;
  }
  // Main thread: whether the file as it is now is news from another instance. While this
  // process is saving it the answer waits for that save, which asks again once it is done.
  bool news(const std::filesystem::path& file, bool tookIn = false) {
    const KvStore::Stamp now = KvStore::stampOf(file);
    std::lock_guard lock(mutex_);
    File& f = files_[file];
    if (f.saving > 0) return false;
    const bool fresh = now != f.seen;
    f.seen = now;
    return tookIn || (fresh && now != f.own);
  }

 private:
  struct File {
    int saving = 0;
    KvStore::Stamp own, seen;
  };
  std::mutex mutex_;
  std::map<std::filesystem::path, File> files_;
};

void tellWindows(Application& app) {
  for (const auto& window : app.windows()) window->sendPageEvent(kStoreChangedEvent);
}

std::optional<std::string> validStoreName(const Json& args) {
  auto it = args.find("path");
  if (it == args.end() || !it->is_string() || !isStoreFileName(it->get_ref<const std::string&>())) return std::nullopt;
  return it->get<std::string>();
}

std::string storeName(const Call& call) {
  std::string name = stringArgument(call, "path");
  if (!isStoreFileName(name)) {
    throwArgumentError(call.command, "path", "expected a plain file name ending in .json");
  }
  return name;
}

}  // namespace

Service storeService(std::filesystem::path dataDirectory, FileWriter write) {
  Service service("store");
  // Only the store's worker touches this, one command at a time.
  auto stores = std::make_shared<Stores>(std::move(dataDirectory));
  auto add = [&](const char* command, std::function<Json(Stores&, const Call&)> body) {
    service.add(command, Runs::serial, [stores, body](const Call& call) { return body(*stores, call); });
  };
  // Reads see what another instance saved since, under this store's unsaved changes.
  auto values = [](Stores& s, const Call& c) -> const Json& {
    KvStore& store = s.get(storeName(c));
    store.refresh();
    return store.values();
  };

  auto others = std::make_shared<OthersSaves>();
  add("load", [others](Stores& s, const Call& c) -> Json {
    if (s.load(storeName(c))) {
      const std::filesystem::path file = s.get(storeName(c)).file();
      others->news(file);  // the file as opened is no news
      Application& app = c.app;
      app.post([&app, file, others] {
        app.watchFile(file, [&app, file, others] {
          if (others->news(file)) tellWindows(app);
        });
      });
    }
    return nullptr;
  });
  add("get_store", [](Stores& s, const Call& c) -> Json {
    std::string name = storeName(c);
    return s.isOpen(name) ? Json(name) : Json(nullptr);
  });
  add("get", [values](Stores& s, const Call& c) -> Json {
    const Json& all = values(s, c);
    auto it = all.find(stringArgument(c, "key"));
    return it == all.end() ? Json(nullptr) : *it;
  });
  add("set", [](Stores& s, const Call& c) -> Json {
    s.get(storeName(c)).set(stringArgument(c, "key"), requireArgument(c, "value"));
    return nullptr;
  });
  add("has", [values](Stores& s, const Call& c) -> Json {
    return values(s, c).contains(stringArgument(c, "key"));
  });
  add("delete", [](Stores& s, const Call& c) -> Json {
    return s.get(storeName(c)).erase(stringArgument(c, "key"));
  });
  // The store has no defaults of its own, so reset and clear both empty it.
  add("clear", [](Stores& s, const Call& c) -> Json {
    s.get(storeName(c)).clear();
    return nullptr;
  });
  add("reset", [](Stores& s, const Call& c) -> Json {
    s.get(storeName(c)).clear();
    return nullptr;
  });
  add("keys", [values](Stores& s, const Call& c) -> Json {
    Json out = Json::array();
    for (const auto& [key, value] : values(s, c).items()) out.push_back(key);
    return out;
  });
  add("values", [values](Stores& s, const Call& c) -> Json {
    Json out = Json::array();
    for (const auto& [key, value] : values(s, c).items()) out.push_back(value);
    return out;
  });
  add("entries", [values](Stores& s, const Call& c) -> Json {
    Json out = Json::array();
    for (const auto& [key, value] : values(s, c).items()) out.push_back(Json::array({key, value}));
    return out;
  });
  add("length", [values](Stores& s, const Call& c) -> Json { return values(s, c).size(); });
  add("reload", [](Stores& s, const Call& c) -> Json {
    s.reload(storeName(c));
    return nullptr;
  });
  auto saves = std::make_shared<QueuedSaves>();
  service.queued = [saves](std::string_view command, const Json& args) {
    if (command != "save") return;
    if (std::optional<std::string> name = validStoreName(args)) saves->queued(*name);
  };
  service.closing = [saves] { saves->close(); };
  add("save", [saves, others, write = std::move(write)](Stores& s, const Call& c) -> Json {
    const std::string name = storeName(c);
    if (!saves->mustWrite(name)) return nullptr;
    KvStore& store = s.get(name);
    others->saving(store.file());
    bool tookIn = false;
    try {
      tookIn = store.save(write);
    } catch (...) {
      others->saved(store.file(), KvStore::stampOf(store.file()));
      throw;
    }
    others->saved(store.file(), store.stamp());
    // What another instance saved before this one went into this save: the page hears of it
    // now, as a change to the file made meanwhile would have been held back while saving.
    Application& app = c.app;
    app.post([&app, file = store.file(), others, tookIn] {
      if (others->news(file, tookIn)) tellWindows(app);
    });
    return nullptr;
  });
  return service;
}

}  // namespace nook::shell
