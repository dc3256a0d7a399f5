#pragma once
// A GL ES 3 context without any display, for tools and tests: EGL's surfaceless platform on Mesa.
// Not built for the page, where the context is WebGL2 on the canvas.
#ifndef __EMSCRIPTEN__
#include <memory>

namespace nook {

class HeadlessGl {
 public:
  // Makes the context current on this thread; throws nook::Error when none can be had.
  HeadlessGl();
  ~HeadlessGl();
  HeadlessGl(const HeadlessGl&) = delete;
  HeadlessGl& operator=(const HeadlessGl&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace nook
#endif
