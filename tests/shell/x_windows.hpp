#pragma once
// What the X clients of the shell tests share: finding the window by its title, and staying up
// when a window goes away between two requests.
#include <X11/Xlib.h>

#include <cstring>

namespace nook::test {

inline bool hasTitle(Display* display, Window window, const char* title) {
  char* name = nullptr;
  const bool match = XFetchName(display, window, &name) && name && std::strcmp(name, title) == 0;
  if (name) XFree(name);
  return match;
}

inline int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace nook::test
