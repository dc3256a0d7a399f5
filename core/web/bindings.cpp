// The page's view of the core. Records cross as JSON text, bytes as one Uint8Array copy; every
// core failure becomes a JavaScript Error with the core's own message (and the failing bundle
// file, when there is one, as `file`).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <string>

#include "content/bundle_loader.hpp"
#include "content/game_description.hpp"
#include "content/json.hpp"
#include "content/manifest.hpp"
#include "content/palette.hpp"
#include "content/schema.hpp"
#include "game/bundle_rules.hpp"
#include "game/room_scripts.hpp"
#include "game/saved_game.hpp"
#include "game/settings.hpp"

using emscripten::val;

namespace nook::web {
namespace {

// The page catches an ordinary Error. Its `file` property is set only when a file name is given,
// so for other failures it stays undefined.
[[noreturn]] void throwToPage(const std::string& message, const std::string* file = nullptr) {
  val error = val::global("Error").new_(message);
  if (file) error.set("file", *file);
  error.throw_();
}

// Runs `body`, turning core failures into page errors.
template <class F>
auto guarded(F&& body) -> decltype(body()) {
  // Handlers are tried in order, so the one that knows the bundle file stands before the one for
  // std::exception. The return type is that of `body`, so bodies that return nothing work too.
  try {
    return body();
  } catch (const BundleFileError& e) {
    throwToPage(e.what(), &e.file());
  } catch (const std::exception& e) {
    throwToPage(e.what());
  }
}

// The vector gets its full size before the view over its memory is made, and the view is used in
// the same expression: it goes stale if the WebAssembly heap grows. JavaScript's length counts
// elements, so the array must hold bytes; a Uint8Array of length 3 fills 3 bytes.
Bytes copyBytes(const val& array) {
  const auto length = array["length"].as<std::size_t>();
  Bytes bytes(length);
  val(emscripten::typed_memory_view(length, bytes.data())).call<void>("set", array);
  return bytes;
}

// A stored text from the page: a string, or null / undefined when there is none.
std::optional<std::string> storedText(const val& v) {
  if (v.isString()) return v.as<std::string>();
  return std::nullopt;
}

// The returned text is written from the validated value, so it shows the record as the schema
// holds it, not the input's own layout. Failures are left to the guarded call in checkRecord.
template <class T>
std::string checkWith(const schema::Schema<T>& schema, const std::string& text) {
  return prettyJson(schema.write(schema::validate(schema, parseJson(text))));
}

std::string checkRecord(const std::string& kind, const std::string& text) {
  return guarded([&] {
    if (kind == "manifest") return checkWith(manifestSchema(), text);
    if (kind == "game") return checkWith(gameDescriptionSchema(), text);
    if (kind == "palette") return checkWith(paletteSchema(), text);
    throw Error("no record kind " + kind);
  });
}

// Copies share one loaded bundle and one settings context, so releaseTextures on one copy empties
// the textures of all.
class Bundle {
 public:
  explicit Bundle(LoadedBundle bundle)
      : bundle_(std::make_shared<LoadedBundle>(std::move(bundle))),
        settingsContext_(std::make_shared<SettingsContext>(settingsContextOf(*bundle_))) {}

  std::string defaultSettings() const { return settingsToJson(nook::defaultSettings(*settingsContext_)).dump(); }
  std::string readSettings(const val& stored) const {
    // The string_view below points into this string, so it must stay a named local until
    // readSettings has returned.
    const auto text = storedText(stored);
    return settingsToJson(nook::readSettings(text ? std::optional<std::string_view>(*text) : std::nullopt,
                                             *settingsContext_))
        .dump();
  }
  std::string forceLockedSwitches(const std::string& settings) const {
    return settingsToJson(nook::forceLockedSwitches(nook::readSettings(settings, *settingsContext_), *settingsContext_))
        .dump();
  }

  std::string newSavedGame() const { return nook::newSavedGame(bundle_->game.startRoom).dump(); }
  std::string readSavedGame(const val& stored) const {
    const auto text = storedText(stored);
    return nook::readSavedGame(text ? std::optional<std::string_view>(*text) : std::nullopt, bundle_->game.startRoom,
                               roomIdsOf(*bundle_))
        .dump();
  }
  // The missing room is thrown inside guarded, so it reaches the page in the same form as a bad
  // trigger or unreadable JSON. The outcome goes back as text; this object keeps no saved game.
  std::string runScripts(const std::string& room, const std::string& trigger, const std::string& saved) const {
    return guarded([&] {
      const RoomDescription* description = bundle_->rooms.find(room);
      if (!description) throw Error("room " + room + " is missing");
      const auto t = schema::validate(scriptTriggerSchema(), parseJson(trigger));
      return scriptOutcomeToJson(evaluateScripts(description->scripts, t, parseJson(saved))).dump();
    });
  }

  // The texture count is of images held now, so it is 0 after releaseTextures, while the file
  // count still comes from the manifest.
  std::string summary() const {
    const auto& b = *bundle_;
    Json rooms = Json::array(), locales = Json::array();
    for (const auto& [id, _] : b.rooms) rooms.push_back(id);
    for (const auto& [tag, _] : b.messages) locales.push_back(tag);
    return Json{{"version", b.manifest.version},
                {"createdAt", b.manifest.createdAt},
                {"files", b.manifest.files.size()},
                {"textures", b.textures.size()},
                {"rooms", rooms},
                {"locales", locales}}
        .dump();
  }

  // A bundle that was only validated gives its decoded images back at once.
  void releaseTextures() { bundle_->textures.clear(); }

 private:
  // Must stay declared before settingsContext_: members are initialised in declaration order, and
  // the context is computed from *bundle_.
  std::shared_ptr<LoadedBundle> bundle_;
  std::shared_ptr<const SettingsContext> settingsContext_;
};

// The page drives the load: it reads the pending files, hands over their bytes with provide, calls
// advance, and repeats until done, then takes the Bundle. The manifest is parsed and validated in
// the constructor, so a bad one fails before any file is asked for.
class PageBundleLoader {
 public:
  explicit PageBundleLoader(const std::string& manifestText)
      : loader_(guarded([&] { return BundleLoader(schema::validate(manifestSchema(), parseJson(manifestText))); })) {}

  std::string pending() const {
    Json list = Json::array();
    for (const auto& f : loader_.pending()) list.push_back(Json{{"path", f.path}, {"sha256", f.sha256}});
    return list.dump();
  }
  void provide(std::size_t index, const val& bytes) {
    guarded([&] { loader_.provide(index, copyBytes(bytes)); });
  }
  void advance() {
    guarded([&] { loader_.advance(); });
  }
  bool done() const { return loader_.done(); }
  Bundle take() {
    return guarded([&] { return Bundle(loader_.take()); });
  }

 private:
  BundleLoader loader_;
};

}  // namespace
}  // namespace nook::web

// The quoted names are what page code calls, so renaming one breaks the page even though the C++
// still builds. Instances live in the WebAssembly heap until the page calls delete() on them.
EMSCRIPTEN_BINDINGS(nook_core) {
  using namespace nook::web;
  emscripten::function("checkRecord", &checkRecord);
  emscripten::class_<Bundle>("Bundle")
      .function("summary", &Bundle::summary)
      .function("releaseTextures", &Bundle::releaseTextures)
      .function("defaultSettings", &Bundle::defaultSettings)
      .function("readSettings", &Bundle::readSettings)
      .function("forceLockedSwitches", &Bundle::forceLockedSwitches)
      .function("newSavedGame", &Bundle::newSavedGame)
      .function("readSavedGame", &Bundle::readSavedGame)
      .function("runScripts", &Bundle::runScripts);
  emscripten::class_<PageBundleLoader>("BundleLoader")
      .constructor<const std::string&>()
      .function("pending", &PageBundleLoader::pending)
      .function("provide", &PageBundleLoader::provide)
      .function("advance", &PageBundleLoader::advance)
      .function("done", &PageBundleLoader::done)
      .function("take", &PageBundleLoader::take);
}
