/*
 * Joins a GInputStream to a handle in another thread through one shared State. A read blocks on
 * the condition variable until deliver or fail sets `ready`, then copies out the next piece or
 * reports the failure. The mutex guards every field of the State, and stream and handle each hold
 * a share of it, so either may go first.
 */
#include "gtk/deferred_stream.hpp"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

namespace nook::shell {

struct DeferredBytes::State {
  std::mutex mutex;
  std::condition_variable delivered;
  bool ready = false;
  std::shared_ptr<const std::string> bytes;
  std::size_t offset = 0, length = 0, read = 0;
  std::optional<std::string> failure;
};

}  // namespace nook::shell

extern "C" {

// GObject allocates this as raw memory and runs no C++ constructors, so the shared_ptr lives on
// the heap: init creates it and finalize deletes it. `parent` must stay first for the casts to
// hold.
struct NookDeferredStream {
  GInputStream parent;
  std::shared_ptr<nook::shell::DeferredBytes::State>* state;
};
struct NookDeferredStreamClass {
  GInputStreamClass parent;
};

G_DEFINE_TYPE(NookDeferredStream, nook_deferred_stream, G_TYPE_INPUT_STREAM)

static gssize nookDeferredRead(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                               GError** error) {
  auto& state = **reinterpret_cast<NookDeferredStream*>(stream)->state;
  std::unique_lock lock(state.mutex);
  // Woken by the delivery; looks at the cancellable now and then, since WebKit cancels a request
  // whose page went away.
  while (!state.ready) {
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
    // Waiting releases the mutex, which lets the delivery in; the time limit means a cancellation
    // is noticed within about 100 ms.
    state.delivered.wait_for(lock, std::chrono::milliseconds(100));
  }
  // Tested before the copy, because after a failure `bytes` is still null.
  if (state.failure) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, state.failure->c_str());
    return -1;
  }
  // Once everything is read this is 0, which GIO takes as the end of the stream: with length 8 and
  // count 4096, the reads return 8, then 0.
  const std::size_t n = std::min<std::size_t>(count, state.length - state.read);
  std::memcpy(buffer, state.bytes->data() + state.offset + state.read, n);
  state.read += n;
  return static_cast<gssize>(n);
}

static gboolean nookDeferredClose(GInputStream*, GCancellable*, GError**) { return TRUE; }

static void nookDeferredFinalize(GObject* object) {
  // Drops only the stream's share; a worker still holding the handle can deliver into the State
  // afterwards.
  delete reinterpret_cast<NookDeferredStream*>(object)->state;
  G_OBJECT_CLASS(nook_deferred_stream_parent_class)->finalize(object);
}

static void nook_deferred_stream_class_init(NookDeferredStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = nookDeferredFinalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = nookDeferredRead;
  G_INPUT_STREAM_CLASS(klass)->close_fn = nookDeferredClose;
}

static void nook_deferred_stream_init(NookDeferredStream* self) {
  self->state = new std::shared_ptr<nook::shell::DeferredBytes::State>(
      std::make_shared<nook::shell::DeferredBytes::State>());
}

}  // extern "C"

namespace nook::shell {

std::pair<GInputStream*, std::shared_ptr<DeferredBytes>> DeferredBytes::make() {
  auto* stream = static_cast<NookDeferredStream*>(g_object_new(nook_deferred_stream_get_type(), nullptr));
  auto handle = std::make_shared<DeferredBytes>();
  handle->state = *stream->state;
  return {G_INPUT_STREAM(stream), handle};
}

void DeferredBytes::deliver(std::shared_ptr<const std::string> bytes, std::size_t offset, std::size_t length) {
  {
    std::lock_guard lock(state->mutex);
    state->bytes = std::move(bytes);
    state->offset = offset;
    state->length = length;
    state->ready = true;
  }
  // Notified after the lock is released, so a woken reader does not run straight into a held
  // mutex.
  state->delivered.notify_all();
}

void DeferredBytes::fail(std::string message) {
  {
    std::lock_guard lock(state->mutex);
    state->failure = std::move(message);
    state->ready = true;
  }
  state->delivered.notify_all();
}

}  // namespace nook::shell
