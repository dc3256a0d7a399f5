// Content for the page: record checks, the bundle loader and the loaded bundle.
#include <emscripten/bind.h>

#include "content/bundle_loader.hpp"
#include "content/content_answer.hpp"
#include "content/game_description.hpp"
#include "content/json.hpp"
#include "content/locale.hpp"
#include "content/locale_choice.hpp"
#include "content/manifest.hpp"
#include "content/palette.hpp"
#include "content/schema.hpp"
#include "web/page_bundle.hpp"
#include "web/page_errors.hpp"

using emscripten::val;

namespace nook::web {
namespace {

template <class T>
std::string checkWith(const schema::Schema<T>& schema, const std::string& text) {
  return prettyJson(schema.write(schema::validate(schema, parseJson(text))));
}

std::string checkRecord(const std::string& kind, const std::string& text) {
  return guarded([&] {
    if (kind == "manifest") return checkWith(manifestSchema(), text);
    if (kind == "game") return checkWith(gameDescriptionSchema(), text);
    if (kind == "palette") return checkWith(paletteSchema(), text);
    if (kind == "answer") return checkWith(contentAnswerSchema(), text);
    if (kind == "locale") return checkWith(localeSchema(), text);
    throw Error("no record kind " + kind);
  });
}

// How manifest a stands to b, for content start-up and the updater: {"sameFiles", "newer"}.
std::string compareManifests(const std::string& a, const std::string& b) {
  return guarded([&] {
    const auto ma = schema::validate(manifestSchema(), parseJson(a));
    const auto mb = schema::validate(manifestSchema(), parseJson(b));
    return jsonText(Json{{"sameFiles", sameFiles(ma, mb)}, {"newer", isNewer(ma, mb)}});
  });
}

// The bundle's message trees by locale tag, for the page's message library.
std::string bundleMessages(const PageBundle& bundle) {
  Json out = Json::object();
  for (const auto& [tag, tree] : bundle.bundle()->messages) out[tag] = localeSchema().write(tree);
  return jsonText(out);
}

// The bundle's locale for the user's preferred tags (JSON text of a list of texts).
std::string bundleLocale(const PageBundle& bundle, const std::string& preferredText) {
  std::vector<std::string> preferred;
  const Json tags = parseJson(preferredText);
  if (tags.is_array()) {
    for (const Json& tag : tags) {
      if (tag.is_string()) preferred.push_back(tag.get<std::string>());
    }
  }
  std::vector<std::string> available;
  for (const auto& [tag, tree] : bundle.bundle()->messages) available.push_back(tag);
  return chooseLocale(preferred, available);
}

std::string requestsText(const std::vector<FileRequest>& requests) {
  Json list = Json::array();
  for (const auto& f : requests) list.push_back(Json{{"path", f.path}, {"sha256", f.sha256}});
  return jsonText(list);
}

class PageBundleLoader {
 public:
  explicit PageBundleLoader(const std::string& manifestText)
      : loader_(guarded([&] { return BundleLoader(schema::validate(manifestSchema(), parseJson(manifestText))); })) {}

  std::string pending() const { return requestsText(loader_.pending()); }
  std::string readingOrder() const { return requestsText(loader_.readingOrder()); }
  void provide(std::size_t index, const val& bytes) {
    guarded([&] { loader_.provide(index, copyBytes(bytes)); });
  }
  void advance() {
    guarded([&] { loader_.advance(); });
  }
  bool done() const { return loader_.done(); }
  PageBundle take() {
    return guarded([&] { return PageBundle(loader_.take()); });
  }

 private:
  BundleLoader loader_;
};

}  // namespace
}  // namespace nook::web

EMSCRIPTEN_BINDINGS(nook_content) {
  using namespace nook::web;
  emscripten::function("checkRecord", &checkRecord);
  emscripten::function("compareManifests", &compareManifests);
  emscripten::class_<PageBundle>("Bundle")
      .function("summary", &PageBundle::summary)
      .function("messages", &bundleMessages)
      .function("locale", &bundleLocale)
      .function("releaseTextures", &PageBundle::releaseTextures)
      .function("defaultSettings", &PageBundle::defaultSettings)
      .function("readSettings", &PageBundle::readSettings)
      .function("forceLockedSwitches", &PageBundle::forceLockedSwitches)
      .function("mergeSettings", &PageBundle::mergeSettings)
      .function("newSavedGame", &PageBundle::newSavedGame)
      .function("readSavedGame", &PageBundle::readSavedGame)
      .function("mergeSavedGame", &PageBundle::mergeSavedGame)
      .function("runScripts", &PageBundle::runScripts)
      .function("roomFacts", &PageBundle::roomFacts)
      .function("worldFacts", &PageBundle::worldFacts)
      .function("routines", &PageBundle::routines)
      .function("clickTargets", &PageBundle::clickTargets)
      .function("presetClock", &PageBundle::presetClock);
  emscripten::class_<PageBundleLoader>("BundleLoader")
      .constructor<const std::string&>()
      .function("pending", &PageBundleLoader::pending)
      .function("readingOrder", &PageBundleLoader::readingOrder)
      .function("provide", &PageBundleLoader::provide)
      .function("advance", &PageBundleLoader::advance)
      .function("done", &PageBundleLoader::done)
      .function("take", &PageBundleLoader::take);
}
