/*
 * Exercises the JSON key-value store directly and through the `store` service on a channel, with
 * each test that touches the disk working in its own temporary directory. Direct tests compare the
 * store's values, its running text length and the bytes on disk. Service tests send commands to a
 * channel over a fake application and check the answer, then often the file as well. Files are
 * also changed behind an open store's back, to stand for another instance or for damage. The
 * checks on exact text matter, since key order, indentation, escapes and the final newline all
 * count towards the size limit.
 */
#include "app/kv_store.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <fstream>
#include <map>
#include <thread>

#include "app/store_service.hpp"
#include "app/testing.hpp"
#include "base/error.hpp"

namespace nook::shell {
namespace {
namespace fs = std::filesystem;

using testing::TempDir;

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so a missing file and an empty one look the same to the caller.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates and writes in place, unlike writeFileAtomically. The temporary stream closes at the
// end of the statement, so the text is in the file before the next line of a test runs.
void writeText(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Sorted because directory iteration has no defined order. Names starting with a dot are listed
// too, which is how leftover temporaries show up.
std::vector<std::string> directoryListing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The directory `sub` does not exist beforehand, so save has to create it. The settings key comes
// first in the expected text although it sorts after the save key: keys stay in the order they
// were set. The listing at the end shows that no temporary file stayed behind.
TEST(KvStore, RoundTripsThroughAFileWithTwoSpaceIndentation) {
  TempDir dir;
  fs::path file = dir.path / "sub" / "game.json";
  KvStore store = KvStore::open(file);
  EXPECT_TRUE(store.values().empty()) << "a missing file opens empty";
  store.set("nook.settings", R"({"volume":0.5})");
  store.set("nook.save", "caf\u00e9");
  store.save();
  EXPECT_EQ(readText(file),
            "{\n  \"nook.settings\": \"{\\\"volume\\\":0.5}\",\n  \"nook.save\": \"caf\u00e9\"\n}\n");
  EXPECT_EQ(KvStore::open(file).values(), store.values());
  EXPECT_EQ(directoryListing(file.parent_path()), (std::vector<std::string>{"game.json"}));
}

// The size kept as values come and go is the length of the text the file would get, so the
// limit holds to the byte without writing the store out at each set.
TEST(KvStore, KeepsTheLengthOfItsTextAsValuesChange) {
  TempDir dir;
  KvStore store = KvStore::open(dir.path / "game.json");
  // Compares the running count with the length of freshly rendered text; the step name tells which
  // change made the two drift apart.
  auto same = [&](std::string_view step) { EXPECT_EQ(store.textBytes(), store.text().size()) << step; };
  same("empty");
  const Json nested = Json::parse(R"({"a":[1,[2,{}],[]],"b":{"c":{"d":"x\"y\n"}},"e":null})");
  // Picked to upset the count: a key and a nested string that need escapes, a two-byte character,
  // a value replaced by a shorter one, and a list that goes from three lines of elements to an
  // empty pair of brackets, which is laid out differently.
  const std::pair<const char*, Json> steps[] = {
      {"nook.save", "{\"version\":1}"}, {"k\u00e9y \"q\"\n", nested}, {"list", Json::array({1, 2.5, true})},
      {"nook.save", "short"},           {"empty", Json::object()},     {"list", Json::array()},
  };
  for (const auto& [key, value] : steps) {
    store.set(key, value);
    same(key);
  }
  EXPECT_TRUE(store.erase("list"));
  same("erased");
  EXPECT_FALSE(store.erase("absent"));
  same("erased nothing");
  // The new file is compact, so its own byte count is not the answer: after refresh the length
  // must be that of the same values in the indented layout.
  writeText(dir.path / "game.json", R"({"other": {"deep": [[1]]}, "nook.tips": "x"})");
  store.refresh();
  same("refreshed");
  store.clear();
  same("cleared");

  // {"k": "…"} takes 14 bytes besides the text, so the largest text that fits is 16 MiB − 14.
  store.set("k", std::string((16u << 20) - 14, 'x'));
  // The 14 bytes are 10 before the text (brace, newline, two spaces, the quoted key, colon, space,
  // opening quote) and 4 after it (closing quote, newline, brace, newline). The total is exactly
  // 16 MiB, which is still accepted.
  EXPECT_EQ(store.textBytes(), 16u << 20);
  same("full");
  // One more character makes 16 MiB + 1. The store already holds a value for this key, and the
  // refusal must leave that value counted as before.
  EXPECT_THROW(store.set("k", std::string((16u << 20) - 13, 'x')), Error);
  // With the store full, even a new key holding an empty list is too much.
  EXPECT_THROW(store.set("j", Json::array()), Error);
  EXPECT_EQ(store.textBytes(), 16u << 20) << "a refused set changes nothing";
}

// Two instances of the application with the same file: each save carries the keys that
// instance changed over what the other saved since, and reads see the other's saves.
TEST(KvStore, TwoStoresOnOneFileKeepEachOthersChanges) {
  TempDir dir;
  const fs::path file = dir.path / "game.json";
  writeText(file, R"({"both": "old", "gone": 1})");
  KvStore a = KvStore::open(file), b = KvStore::open(file);
  a.set("nook.save", "from a");
  b.set("nook.settings", "from b");
  a.erase("gone");
  a.save();
  // Both instances opened the file while this key was "old", and only b changes it. The key keeps
  // its first place in the file when its value is replaced.
  b.set("both", "b");
  b.save();
  EXPECT_EQ(readText(file), "{\n  \"both\": \"b\",\n  \"nook.save\": \"from a\",\n  \"nook.settings\": \"from b\"\n}\n");
  // a still holds what it knew at its own save, so it needs a refresh before its values can equal
  // those of b.
  a.refresh();
  EXPECT_EQ(a.values(), b.values());
  EXPECT_EQ(a.textBytes(), a.text().size());

  // A file the other left unreadable is never written over, and this store keeps its values.
  a.set("nook.save", "again");
  writeText(file, "{broken");
  // Saving reads the file first to merge into it, so text that does not parse stops the save
  // before anything is written.
  EXPECT_THROW(a.save(), Error);
  EXPECT_EQ(readText(file), "{broken");
  EXPECT_EQ(a.values()["nook.save"], "again");
}

TEST(KvStore, FileThatDoesNotHoldAnObjectIsNeverOverwritten) {
  TempDir dir;
  testing::FakeApplication app;
  Channel channel(gameShellPermissions(), app);
  channel.add(storeService(dir.path));
  // Fills in the usual file name unless the test names another, and returns the whole Outcome so
  // that both success and error text can be checked.
  auto store = [&](std::string_view command, Json args = Json::object()) {
    if (!args.contains("path")) args["path"] = "game.json";
    return testing::call(channel, app, "plugin:store|" + std::string(command), std::move(args));
  };
  // In turn: an object cut short, two valid JSON values that are not objects, an empty file, and a
  // complete object followed by stray text. The last one would pass if parsing stopped after the
  // first value.
  for (std::string_view content : {"{\"nook.save\": ", "[1, 2]", "\"text\"", "", "{\"a\":1}{"}) {
    writeText(dir.path / "game.json", content);
    Outcome opened = store("load");
    EXPECT_FALSE(opened.ok) << content;
    EXPECT_TRUE(opened.value.get<std::string>().starts_with("store game.json does"))
        << opened.value;
    // A failed load leaves no store open under this name, so later commands find nothing to change
    // or to write over the file with.
    EXPECT_FALSE(store("set", {{"key", "k"}, {"value", "v"}}).ok);
    EXPECT_EQ(store("save").value, "store game.json is not loaded");
    EXPECT_EQ(readText(dir.path / "game.json"), content);
  }

  // An open store whose file stops parsing closes on reload instead of overwriting it later.
  writeText(dir.path / "game.json", "{}");
  ASSERT_TRUE(store("load").ok);
  writeText(dir.path / "game.json", "{broken");
  EXPECT_FALSE(store("reload").ok);
  EXPECT_FALSE(store("save").ok);
  EXPECT_EQ(readText(dir.path / "game.json"), "{broken");
}

// One thread reads the file over and over while another replaces it. The two texts differ in both
// letter and length, so a mix or a cut-off read equals neither.
TEST(KvStore, ReadersOnlyEverSeeACompleteFile) {
  TempDir dir;
  fs::path file = dir.path / "game.json";
  const std::string a(300000, 'a'), b(200000, 'b');
  // The file has to exist before the reader starts, because a missing file reads as empty and
  // would be counted as torn. For the same reason a moment without the file during a replacement
  // would be caught.
  writeFileAtomically(file, a);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, reads{0};
  std::thread reader([&] {
    while (!done) {
      std::string seen = readText(file);
      torn += seen != a && seen != b;
      ++reads;
    }
  });
  for (int i = 0; i < 40; ++i) writeFileAtomically(file, i % 2 ? a : b);
  done = true;
  // The reader uses the locals of this test by reference, so it is joined before the counts are
  // checked.
  reader.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_EQ(directoryListing(dir.path), (std::vector<std::string>{"game.json"}));
}

TEST(KvStore, FailedWriteLeavesNoTemporaryFileAndSaysWhy) {
  TempDir dir;
  // A directory that is not empty takes the place of the file, so the final rename fails after the
  // temporary has been written. That is the point at which a leftover would remain.
  fs::create_directories(dir.path / "game.json" / "occupied");
  try {
    writeFileAtomically(dir.path / "game.json", "{}");
    FAIL() << "renaming over a directory succeeded";
  } catch (const Error& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("store game.json was not saved: replacing the file"))
        << e.what();
  }
  EXPECT_EQ(directoryListing(dir.path), (std::vector<std::string>{"game.json"}));
}

TEST(StoreService, EveryOperationOnAnOpenStore) {
  TempDir dir;
  testing::FakeApplication app;
  Channel channel(gameShellPermissions(), app);
  channel.add(storeService(dir.path));
  auto store = [&](std::string_view command, Json args = Json::object()) {
    if (!args.contains("path")) args["path"] = "game.json";
    Outcome o = testing::call(channel, app, "plugin:store|" + std::string(command), std::move(args));
    // Folds an Outcome into one value, so that each step below fits a single comparison: a success
    // gives its bare value, a failure an object with the key `error`.
    return o.ok ? o.value : Json{{"error", o.value}};
  };
  EXPECT_EQ(store("get", {{"key", "a"}}), Json({{"error", "store game.json is not loaded"}}));
  // Asking which store is open answers null when there is none, whereas reading a key from it is
  // an error.
  EXPECT_EQ(store("get_store"), nullptr);
  EXPECT_EQ(store("load"), nullptr);
  EXPECT_EQ(store("load"), nullptr) << "loading twice keeps the open store";
  EXPECT_EQ(store("get_store"), "game.json");

  EXPECT_EQ(store("set", {{"key", "a"}, {"value", "1"}}), nullptr);
  EXPECT_EQ(store("set", {{"key", "b"}, {"value", {{"n", 2}}}}), nullptr);
  EXPECT_EQ(store("get", {{"key", "a"}}), "1");
  // A missing key answers null rather than an error; `has` is the command that tells whether a key
  // exists.
  EXPECT_EQ(store("get", {{"key", "missing"}}), nullptr);
  EXPECT_EQ(store("has", {{"key", "b"}}), true);
  EXPECT_EQ(store("keys"), Json::parse(R"(["a","b"])"));
  EXPECT_EQ(store("values"), Json::parse(R"(["1",{"n":2}])"));
  EXPECT_EQ(store("entries"), Json::parse(R"([["a","1"],["b",{"n":2}]])"));
  EXPECT_EQ(store("length"), 2);
  EXPECT_EQ(store("delete", {{"key", "a"}}), true);
  EXPECT_EQ(store("delete", {{"key", "a"}}), false);
  EXPECT_EQ(store("save"), nullptr);
  EXPECT_EQ(readText(dir.path / "game.json"), "{\n  \"b\": {\n    \"n\": 2\n  }\n}\n");

  // The file is replaced from outside. Reload must take its content as it is: b, which was saved
  // earlier, does not come back.
  writeText(dir.path / "game.json", R"({"c": "from disk"})");
  EXPECT_EQ(store("reload"), nullptr);
  EXPECT_EQ(store("keys"), Json::parse(R"(["c"])"));
  EXPECT_EQ(store("clear"), nullptr);
  EXPECT_EQ(store("length"), 0);
  EXPECT_EQ(store("set", {{"key", "d"}, {"value", 1}}), nullptr);
  EXPECT_EQ(store("reset"), nullptr);
  EXPECT_EQ(store("length"), 0);

  // Leaving out the value is an argument error, so it cannot pass for a request to store null.
  EXPECT_EQ(store("set", {{"key", "a"}}),
            Json({{"error", "invalid argument value of set: missing"}}));
  // A path is a bare name inside the data directory. The list tries a parent directory, an
  // absolute path, a subdirectory, a name with nothing before the extension, a wrong extension and
  // a hidden file.
  for (const char* path : {"../game.json", "/etc/passwd.json", "sub/game.json", ".json", "game.txt",
                           ".hidden.json"}) {
    EXPECT_EQ(store("load", {{"path", path}}),
              Json({{"error", "invalid argument path of load: expected a plain file name ending in .json"}}))
        << path;
  }
}

// Two instances with one store file: each window hears of the other's saves when the file's
// watch fires, never of its own, and a save that took in the other's changes says so too.
TEST(StoreService, AWindowHearsWhenAnotherInstanceSavedTheStore) {
  TempDir dir;
  testing::FakeApplication appA, appB;
  Channel a(gameShellPermissions(), appA), b(gameShellPermissions(), appB);
  a.add(storeService(dir.path));
  b.add(storeService(dir.path));
  auto store = [](Channel& channel, testing::FakeApplication& app, std::string_view command,
                  Json args = Json::object()) {
    args["path"] = "game.json";
    return testing::call(channel, app, "plugin:store|" + std::string(command), std::move(args));
  };
  // Counts the change events in the fake window's log since the start of the test, so the numbers
  // below are running totals.
  auto heard = [](const testing::FakeApplication& app) {
    return std::count(app.window->events.begin(), app.window->events.end(), "page event orrin-store-changed");
  };
  // Runs the watch callbacks of both applications, the saver's included, as a real change would
  // reach every watcher. Nothing fires by itself, so the test decides how late a watch is.
  auto fileChanged = [&] {
    for (auto* app : {&appA, &appB})
      for (auto& [file, changed] : app->watched) changed();
  };
  store(a, appA, "load");
  store(b, appB, "load");
  ASSERT_EQ(appA.watched.size(), 1u);
  ASSERT_EQ(appB.watched.at(0).first, dir.path / "game.json");

  store(a, appA, "set", {{"key", "nook.save"}, {"value", "a"}});
  store(a, appA, "save");
  fileChanged();
  fileChanged();  // the same file again is no news
  EXPECT_EQ(heard(appA), 0);
  EXPECT_EQ(heard(appB), 1);
  // b never reloaded: the value arrived when its watch fired.
  EXPECT_EQ(store(b, appB, "get", {{"key", "nook.save"}}).value, "a");

  // B saves before its watch fired for A's next save: the save takes A's value in and says so.
  store(a, appA, "set", {{"key", "nook.save"}, {"value", "a2"}});
  store(a, appA, "save");
  store(b, appB, "set", {{"key", "nook.settings"}, {"value", "b"}});
  store(b, appB, "save");
  // The count rises at the save itself. When the watch fires afterwards, b already knows this
  // content and stays at 2, while a hears of b's save for the first time.
  EXPECT_EQ(heard(appB), 2);
  fileChanged();
  EXPECT_EQ(heard(appA), 1);
  EXPECT_EQ(heard(appB), 2);
  EXPECT_EQ(readText(dir.path / "game.json"), "{\n  \"nook.save\": \"a2\",\n  \"nook.settings\": \"b\"\n}\n");
}

TEST(StoreService, DataDirectoryFollowsXdgDataHome) {
  // Feeds the lookup from a map, so the process environment plays no part. The returned pointer
  // stays valid because the map outlives the call.
  auto dirFor = [](std::map<std::string, std::string> env) {
    return userDataDirectory(
        [&](const char* name) -> const char* {
          auto it = env.find(name);
          return it == env.end() ? nullptr : it->second.c_str();
        },
        "example.app");
  };
  EXPECT_EQ(dirFor({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}}), "/x/data/example.app");
  EXPECT_EQ(dirFor({{"HOME", "/home/u"}}), "/home/u/.local/share/example.app");
  // A relative path, like the empty one below, is treated as if the variable were not set, and the
  // directory falls back to the one under HOME. With neither variable usable there is no directory
  // to name, which is an error.
  EXPECT_EQ(dirFor({{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}}),
            "/home/u/.local/share/example.app");
  EXPECT_EQ(dirFor({{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}), "/home/u/.local/share/example.app");
  EXPECT_THROW(dirFor({}), Error);
}

// Writes each message as the page's invoke function sends it and answers the envelope text.
std::string sendMessage(Channel& channel, testing::FakeApplication& app, std::string_view message) {
  std::optional<std::string> answer;
  channel.dispatchMessage("main", app.window, message, [&](Outcome o) { answer = o.envelope(); });
  // The answer may need several rounds of posted work. The bound turns a lost answer into the text
  // "no answer" instead of an endless loop.
  for (int i = 0; i < 50 && !answer; ++i) app.runPosted();
  return answer.value_or("no answer");
}

TEST(StoreService, RefusesToStoreWhatItCouldNotOpenAgain) {
  TempDir dir;
  testing::FakeApplication app;
  Channel channel(gameShellPermissions(), app);
  channel.add(storeService(dir.path));
  auto store = [&](std::string_view command, Json args = Json::object()) {
    if (!args.contains("path")) args["path"] = "game.json";
    return testing::call(channel, app, "plugin:store|" + std::string(command), std::move(args));
  };
  store("load");
  store("set", {{"key", "a"}, {"value", "kept"}});
  store("save");
  const std::string saved = readText(dir.path / "game.json");
  // 17 MiB in one value passes the 16 MiB limit by itself. The checks below cover replacing a key
  // and adding one: the old value stays, the new key does not appear, and the next save writes the
  // same bytes as before.
  Outcome big = store("set", {{"key", "a"}, {"value", std::string(17u << 20, 'x')}});
  EXPECT_FALSE(big.ok);
  EXPECT_EQ(big.value, "store game.json would grow beyond 16 MiB, more than it can open again; a was not set");
  EXPECT_FALSE(store("set", {{"key", "new"}, {"value", std::string(17u << 20, 'x')}}).ok);
  EXPECT_EQ(store("get", {{"key", "a"}}).value, "kept");
  EXPECT_EQ(store("has", {{"key", "new"}}).value, false);
  EXPECT_TRUE(store("save").ok);
  EXPECT_EQ(readText(dir.path / "game.json"), saved);

  // A compact file far under the limit opens, but written back indented it would not: deep
  // nesting makes the indentation outgrow the text.
  const std::string nested = std::string(120, '[') + "0" + std::string(120, ']');
  std::string compact = R"({"list":[)" + nested;
  // 601 items of 241 characters make about 145 KB. Indented, each item spreads over 241 lines with
  // two spaces per level, about 30 KB, so the whole reaches some 18 million bytes against a limit
  // of 16,777,216.
  for (int i = 0; i < 600; ++i) compact += "," + nested;
  compact += "]}";
  writeText(dir.path / "dense.json", compact);
  store("load", {{"path", "dense.json"}});
  // Nothing was changed since the load; the save is refused for its rendered size alone and leaves
  // the compact file as it was.
  Outcome dense = testing::call(channel, app, "plugin:store|save", {{"path", "dense.json"}});
  EXPECT_FALSE(dense.ok);
  EXPECT_EQ(dense.value, "store dense.json would grow beyond 16 MiB, more than it can open again; it was not saved");
  EXPECT_EQ(readText(dir.path / "dense.json"), compact);
}

TEST(StoreService, KeepsALoneSurrogateAsThePagesJsonWritesIt) {
  TempDir dir;
  testing::FakeApplication app;
  Channel channel(gameShellPermissions(), app);
  channel.add(storeService(dir.path));
  // Raw strings, so each surrogate escape travels as six plain characters through the channel's
  // own message parser. A lone surrogate has no valid UTF-8 form, so the file has to hold the
  // escape as well.
  const char* load = R"({"command":"plugin:store|load","args":{"path":"game.json"}})";
  const char* set = R"({"command":"plugin:store|set","args":{"path":"game.json","key":"k","value":"a\ud800b\udc00"}})";
  const char* save = R"({"command":"plugin:store|save","args":{"path":"game.json"}})";
  const char* get = R"({"command":"plugin:store|get","args":{"path":"game.json","key":"k"}})";
  for (const char* message : {load, set, save}) EXPECT_EQ(sendMessage(channel, app, message), R"({"ok":null})");
  EXPECT_EQ(readText(dir.path / "game.json"), "{\n  \"k\": \"a\\ud800b\\udc00\"\n}\n");
  EXPECT_EQ(sendMessage(channel, app, get), R"({"ok":"a\ud800b\udc00"})");
  // A second channel with its own service stands for a restart: its value can come only from the
  // file.
  Channel restarted(gameShellPermissions(), app);
  restarted.add(storeService(dir.path));
  sendMessage(restarted, app, load);
  EXPECT_EQ(sendMessage(restarted, app, get), R"({"ok":"a\ud800b\udc00"})");
}

TEST(StoreService, OnQuitOnlyTheLastQueuedSaveOfAStoreWrites) {
  TempDir dir;
  testing::FakeApplication app;
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  std::vector<std::string> writes;
  // Replaces the service's file writer, recording each text and blocking the worker until
  // released. The lock is given up before the real write, so the disk work does not hold the
  // mutex.
  auto write = [&](const fs::path& file, std::string_view bytes) {
    std::unique_lock lock(mutex);
    writes.emplace_back(bytes);
    changed.notify_all();
    // The first write holds the worker until everything else is queued and the app quits.
    changed.wait(lock, [&] { return released; });
    lock.unlock();
    writeFileAtomically(file, bytes);
  };
  auto channel = std::make_unique<Channel>(gameShellPermissions(), app);
  channel->add(storeService(dir.path, write));
  // Sends without waiting for the answer, since the worker will be stuck in the first write. Empty
  // braces arrive as a null Json, which the assignment of the path turns into an object.
  auto send = [&](std::string_view command, Json args) {
    args["path"] = "game.json";
    channel->dispatch("main", app.window, "plugin:store|" + std::string(command), std::move(args), [](Outcome) {});
  };
  send("load", {});
  for (int i = 0; i < 50; ++i) {
    send("set", {{"key", "n"}, {"value", i}});
    send("save", {});
  }
  {
    std::unique_lock lock(mutex);
    // Closing must not come before the worker is inside the first write, or that save could be
    // skipped too and the count below would not be 2.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return !writes.empty(); }));
  }
  channel->close();
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();
  // Destroying the channel ends the worker, after which `writes` is read without the lock. Of the
  // 50 saves, the one already under way and the last one wrote; the 48 between them were dropped,
  // and the file ends with 49.
  channel.reset();
  EXPECT_EQ(writes.size(), 2u);
  EXPECT_EQ(readText(dir.path / "game.json"), "{\n  \"n\": 49\n}\n");
}

TEST(KvStore, OpeningRemovesOnlyStaleTemporariesOfItsOwnFile) {
  TempDir dir;
  // Five minutes back is old enough to count as abandoned. The time is set after each write,
  // because writing would renew it.
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  // The first two match this store's pattern, its file name and twelve hexadecimal digits, and are
  // removed. The third belongs to another store and the fourth has no such digits, so both stay
  // despite their age.
  for (const char* name : {".game.json.0123456789ab.tmp", ".game.json.ba9876543210.tmp", ".other.json.0123456789ab.tmp",
                           ".game.json.notours.tmp"}) {
    writeText(dir.path / name, "{");
    fs::last_write_time(dir.path / name, old);
  }
  writeText(dir.path / ".game.json.fedcba987654.tmp", "{");  // a write in flight elsewhere
  // Opening alone does the cleaning; the returned store is dropped, and no game.json is created.
  KvStore::open(dir.path / "game.json");
  EXPECT_EQ(directoryListing(dir.path),
            (std::vector<std::string>{".game.json.fedcba987654.tmp", ".game.json.notours.tmp",
                                      ".other.json.0123456789ab.tmp"}));
}

}  // namespace
}  // namespace nook::shell
