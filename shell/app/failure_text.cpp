#include "app/failure_text.hpp"

#include <algorithm>
#include <optional>

#include "content/json.hpp"
#include "content/locale_choice.hpp"

namespace nook::shell {
namespace {

std::optional<Json> readJson(const FileTable& files, const std::string& path) {
  const EmbeddedEntry* entry = files.find(path);
  if (!entry) return std::nullopt;
  try {
    return parseJson(files.read(*entry));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A bundle file by its path in the carried manifest.
std::optional<Json> bundleFile(const FileTable& files, const Json& manifest, const std::string& path) {
  const Json* list = manifest.is_object() && manifest.contains("files") ? &manifest["files"] : nullptr;
  if (!list || !list->is_array()) return std::nullopt;
  for (const Json& file : *list) {
    if (file.is_object() && file.value("path", Json()) == path && file.value("sha256", Json()).is_string()) {
      return readJson(files, "/bundle/" + file["sha256"].get<std::string>());
    }
  }
  return std::nullopt;
}

std::optional<std::string> messageAt(const Json& tree, const std::string& dottedKey) {
  const Json* node = &tree;
  for (std::size_t start = 0;;) {
    const std::size_t dot = dottedKey.find('.', start);
    const std::string part = dottedKey.substr(start, dot == std::string::npos ? dot : dot - start);
    if (!node->is_object() || !node->contains(part)) return std::nullopt;
    node = &(*node)[part];
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (!node->is_string()) return std::nullopt;
  return node->get<std::string>();
}

}  // namespace

std::string stoppedWorkingText(const FileTable& files, const std::vector<std::string>& preferred,
                               const std::string& productName) {
  const std::string builtIn = productName + " stopped working. Please quit it and start it again.";
  const std::optional<Json> manifest = readJson(files, "/bundle/manifest.json");
  if (!manifest || !manifest->is_object() || !manifest->value("entry", Json()).is_string()) return builtIn;
  const std::optional<Json> game = bundleFile(files, *manifest, (*manifest)["entry"].get<std::string>());
  if (!game || !game->is_object() || !game->contains("locales") || !(*game)["locales"].is_object()) return builtIn;
  const Json& locales = (*game)["locales"];

  std::vector<std::string> available;
  for (const auto& [tag, path] : locales.items()) available.push_back(tag);
  const std::string chosen = chooseLocale(preferred, available);
  for (const std::string& tag : {chosen, std::string(kFallbackLocale)}) {
    if (!locales.contains(tag) || !locales[tag].is_string()) continue;
    if (std::optional<Json> tree = bundleFile(files, *manifest, locales[tag].get<std::string>())) {
      if (std::optional<std::string> text = messageAt(*tree, kStoppedKey)) return *text;
    }
  }
  return builtIn;
}

std::vector<std::string> languageTagsOf(const std::vector<std::string>& localeNames) {
  std::vector<std::string> tags;
  for (const std::string& name : localeNames) {
    std::string tag = name.substr(0, name.find_first_of(".@"));
    if (tag.empty() || tag == "C" || tag == "POSIX") continue;
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  }
  return tags;
}

}  // namespace nook::shell
