#include "content/bundle_loader.hpp"

#include <algorithm>

#include "content/locale.hpp"
#include "content/schema.hpp"

namespace nook {
namespace {

template <class T>
T readDescription(const std::string& path, const Bytes& bytes, const schema::Schema<T>& schema) {
  try {
    return schema::validate(schema, parseJson(bytes));
  } catch (const Error& e) {
    throw BundleFileError(path, e.what());
  }
}

}  // namespace

BundleLoader::BundleLoader(Manifest manifest) {
  bundle_.manifest = std::move(manifest);
  prepare();
}

void BundleLoader::provide(std::size_t index, Bytes bytes) {
  if (index >= supplied_.size()) throw Error("no bundle file is pending at " + std::to_string(index));
  supplied_[index] = std::move(bytes);
}

std::vector<std::string> BundleLoader::pathsFor(Step step) const {
  const auto& game = bundle_.game;
  switch (step) {
    case Step::game: return {bundle_.manifest.entry};
    case Step::palette: return {game.palette};
    case Step::cat: return game.cat ? std::vector{*game.cat} : std::vector<std::string>{};
    case Step::world: return game.world ? std::vector{*game.world} : std::vector<std::string>{};
    case Step::locales: {
      std::vector<std::string> paths;
      if (game.locales)
        for (const auto& [tag, path] : *game.locales) paths.push_back(path);
      return paths;
    }
    case Step::rooms: {
      std::vector<std::string> paths;
      for (const auto& [id, path] : game.rooms) paths.push_back(path);
      return paths;
    }
    case Step::textures: {
      std::vector<std::string> paths;
      for (const auto& f : bundle_.manifest.files)
        if (f.kind == FileKind::texture) paths.push_back(f.path);
      return paths;
    }
    case Step::finished: return {};
  }
  return {};
}

std::vector<FileRequest> BundleLoader::readingOrder() const {
  const auto& manifest = bundle_.manifest;
  const auto rank = [&](const FileEntry& f) {
    if (f.path == manifest.entry) return 0;
    switch (f.kind) {
      case FileKind::json: return 1;
      case FileKind::texture: return 2;
      default: return 3;
    }
  };
  std::vector<const FileEntry*> files;
  for (const auto& f : manifest.files) files.push_back(&f);
  std::stable_sort(files.begin(), files.end(), [&](const FileEntry* a, const FileEntry* b) { return rank(*a) < rank(*b); });
  std::vector<FileRequest> order;
  for (const FileEntry* f : files) order.push_back({f->path, f->sha256});
  return order;
}

// Finds the next step that reads anything and lists its files; a named path that the manifest
// does not hold fails that step.
void BundleLoader::prepare() {
  pending_.clear();
  supplied_.clear();
  while (step_ != Step::finished) {
    for (const auto& path : pathsFor(step_)) {
      const FileEntry* entry = findFile(bundle_.manifest, path);
      if (!entry) {
        step_ = Step::finished;
        failed_ = true;
        pending_.clear();
        throw BundleFileError(path, path + " is not on this device");
      }
      pending_.push_back({path, entry->sha256});
    }
    if (!pending_.empty()) break;
    step_ = static_cast<Step>(static_cast<int>(step_) + 1);
  }
  supplied_.resize(pending_.size());
}

void BundleLoader::advance() {
  if (done()) throw Error("the bundle has finished loading");
  for (std::size_t i = 0; i < pending_.size(); ++i)
    if (!supplied_[i]) throw Error("bundle file " + pending_[i].path + " was not supplied");
  try {
    run();
  } catch (...) {
    step_ = Step::finished;
    failed_ = true;
    pending_.clear();
    supplied_.clear();
    bundle_ = LoadedBundle{};
    throw;
  }
  step_ = static_cast<Step>(static_cast<int>(step_) + 1);
  prepare();
}

void BundleLoader::run() {
  const auto& path0 = pending_.front().path;
  const Bytes& bytes0 = *supplied_.front();
  auto& game = bundle_.game;
  switch (step_) {
    case Step::game: game = readDescription(path0, bytes0, gameDescriptionSchema()); break;
    case Step::palette: bundle_.palette = readDescription(path0, bytes0, paletteSchema()); break;
    case Step::cat: bundle_.cat = readDescription(path0, bytes0, catDescriptionSchema()); break;
    case Step::world: bundle_.world = readDescription(path0, bytes0, worldDescriptionSchema()); break;
    case Step::locales: {
      std::size_t i = 0;
      for (const auto& [tag, path] : *game.locales)
        bundle_.messages.push(tag, readDescription(path, *supplied_[i++], localeSchema()));
      break;
    }
    case Step::rooms: {
      std::size_t i = 0;
      const auto schema = roomDescriptionSchema(bundle_.palette.lighting);
      for (const auto& [id, path] : game.rooms) bundle_.rooms.push(id, readDescription(path, *supplied_[i++], schema));
      break;
    }
    case Step::textures:
      for (std::size_t i = 0; i < pending_.size(); ++i) {
        try {
          bundle_.textures.emplace(pending_[i].path, decodePng(*supplied_[i]));
        } catch (const Error& e) {
          throw BundleFileError(pending_[i].path, e.what());
        }
        supplied_[i].reset();  // the encoded bytes are no longer needed
      }
      break;
    case Step::finished: break;
  }
}

LoadedBundle BundleLoader::take() {
  if (!done()) throw Error("the bundle has not finished loading");
  if (failed_) throw Error("the bundle failed to load");
  return std::move(bundle_);
}

LoadedBundle loadBundle(Manifest manifest, const std::function<Bytes(const FileRequest&)>& source) {
  BundleLoader loader(std::move(manifest));
  while (!loader.done()) {
    const auto& files = loader.pending();
    for (std::size_t i = 0; i < files.size(); ++i) loader.provide(i, source(files[i]));
    loader.advance();
  }
  return loader.take();
}

}  // namespace nook
