#pragma once
// The `store` service over KvStore files in the user's data directory. Every command names its
// file with `path` (a plain name such as "game.json"); `load` opens it, and the other commands
// work on an open store. All of them run on the service's own worker, in arrival order. An open
// store's file is watched: when another instance saves it, the windows hear kStoreChangedEvent.
#include <filesystem>

#include "app/channel.hpp"
#include "app/kv_store.hpp"

namespace nook::shell {

// What the page's window hears when another instance of the application saved an open store.
inline constexpr const char* kStoreChangedEvent = "orrin-store-changed";

// `write` puts a saved store's text on disk; tests pass one that watches the writes.
Service storeService(std::filesystem::path dataDirectory, FileWriter write = writeFileAtomically);

}  // namespace nook::shell
