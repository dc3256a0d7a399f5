#pragma once
// A GInputStream whose bytes arrive later, from another thread: an answer can be handed to WebKit
// at once, with its status, headers and length, while a worker still decompresses its body.
// WebKit reads it asynchronously, which GIO runs on its own threads for such a stream, so a read
// that waits for the bytes never holds the main thread.
#include <memory>
#include <string>

#include "gtk/compat.hpp"

namespace nook::shell {

class DeferredBytes {
 public:
  // The stream reads `length` bytes once they are delivered; the caller owns the reference.
  static std::pair<GInputStream*, std::shared_ptr<DeferredBytes>> make();

  // Any thread, once: the body is `length` bytes of `bytes` from `offset`.
  void deliver(std::shared_ptr<const std::string> bytes, std::size_t offset, std::size_t length);
  // Any thread, once, instead: reads fail with `message`.
  void fail(std::string message);

  struct State;
  std::shared_ptr<State> state;
};

}  // namespace nook::shell
