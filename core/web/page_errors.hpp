#pragma once
// What every binding shares: core failures become JavaScript Errors carrying the core's own
// message (and the failing bundle file as `file`), and values cross as text or one byte copy.
#include <emscripten/val.h>

#include <optional>
#include <string>

#include "content/bundle_loader.hpp"

namespace nook::web {

[[noreturn]] inline void throwToPage(const std::string& message, const std::string* file = nullptr) {
  emscripten::val error = emscripten::val::global("Error").new_(message);
  if (file) error.set("file", *file);
  error.throw_();
}

// Runs `body`, turning core failures into page errors.
template <class F>
auto guarded(F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const BundleFileError& e) {
    throwToPage(e.what(), &e.file());
  } catch (const std::exception& e) {
    throwToPage(e.what());
  }
}

inline Bytes copyBytes(const emscripten::val& array) {
  const auto length = array["length"].as<std::size_t>();
  Bytes bytes(length);
  emscripten::val(emscripten::typed_memory_view(length, bytes.data())).call<void>("set", array);
  return bytes;
}

// A stored text from the page: a string, or null / undefined when there is none.
inline std::optional<std::string> storedText(const emscripten::val& v) {
  if (v.isString()) return v.as<std::string>();
  return std::nullopt;
}

}  // namespace nook::web
