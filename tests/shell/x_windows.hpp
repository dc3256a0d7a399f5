#pragma once
// What the X clients of the shell tests share: opening a display with the XTest extension,
// finding the window by its title, and staying up when a window goes away between two requests.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace nook::test {

inline bool hasTitle(Display* display, Window window, const char* title) {
  char* name = nullptr;
  const bool match = XFetchName(display, window, &name) && name && std::strcmp(name, title) == 0;
  if (name) XFree(name);
  return match;
}

inline int ignoreErrors(Display*, XErrorEvent*) { return 0; }

using Clock = std::chrono::steady_clock;

inline void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The display, ready for XTest input and told of every window mapped; null (said on stderr
// under the tool's name) when there is none with the extension.
inline Display* openInputDisplay(const char* tool) {
  Display* display = XOpenDisplay(nullptr);
  int event, error, major, minor;
  if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "%s: no display with the XTest extension\n", tool);
    return nullptr;
  }
  XSetErrorHandler(ignoreErrors);  // the window may vanish between two requests
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XFlush(display);
  return display;
}

// The first window with the title mapped before the deadline, or 0.
inline Window waitForWindow(Display* display, const char* title, Clock::time_point deadline) {
  while (Clock::now() < deadline) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == MapNotify && hasTitle(display, e.xmap.window, title)) return e.xmap.window;
    }
    pause(5);
  }
  return 0;
}

}  // namespace nook::test
