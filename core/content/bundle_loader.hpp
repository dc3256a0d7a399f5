#pragma once
// Loads a bundle step by step: game description, palette, cat, world, locales, rooms, textures.
// The loader says which files each step needs and the caller supplies their bytes, so the same
// order holds whether bytes come from a directory (tools) or from fetches (the page).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "content/loaded_bundle.hpp"

namespace nook {

struct FileRequest {
  std::string path;
  std::string sha256;
};

// A failure tied to one bundle file; the message is the underlying failure's own text.
class BundleFileError : public Error {
 public:
  BundleFileError(std::string file, const std::string& message) : Error(message), file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

using Bytes = std::vector<std::uint8_t>;

class BundleLoader {
 public:
  explicit BundleLoader(Manifest manifest);

  // The files the current step reads; empty once loading has finished.
  const std::vector<FileRequest>& pending() const { return pending_; }
  // Every file of the manifest, in the order the steps will likely read them: the entry, the
  // other descriptions, the textures, then what no step reads. A caller that fetches them all
  // at once asks in this order, so that the early steps' files do not queue behind textures.
  std::vector<FileRequest> readingOrder() const;
  void provide(std::size_t index, Bytes bytes);
  // Runs the current step with the supplied bytes and prepares the next one; throws the step's
  // failure, after which the loader is finished and holds nothing.
  void advance();
  bool done() const { return step_ == Step::finished; }
  LoadedBundle take();

 private:
  enum class Step { game, palette, cat, world, locales, rooms, textures, finished };
  void prepare();
  std::vector<std::string> pathsFor(Step step) const;
  void run();

  Step step_ = Step::game;
  bool failed_ = false;
  std::vector<FileRequest> pending_;
  std::vector<std::optional<Bytes>> supplied_;
  LoadedBundle bundle_;
};

// Loads a whole bundle from a synchronous byte source (a directory, tests).
LoadedBundle loadBundle(Manifest manifest, const std::function<Bytes(const FileRequest&)>& source);

}  // namespace nook
