// nook-window-watch: waits on an X display for a top-level window with the given title to map,
// then for it to go, and says when it went, so that a test can order that moment against what
// the process does afterwards.
//
//   nook-window-watch <title> <limit-s>
//
// Prints "watching" once it listens, "mapped" when the window maps and "unmapped <s>.<ns>"
// (the wall clock, as file times use it) when it unmaps or is destroyed; exits 0 then.
// Exits 2 when no such window mapped, 1 when it mapped but did not go, within limit-s seconds.
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "x_windows.hpp"

using nook::test::hasTitle;
using nook::test::ignoreErrors;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: nook-window-watch <title> <limit-s>\n");
    return 2;
  }
  const char* title = argv[1];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "nook-window-watch: no display\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);  // a window may vanish before its title is read
  // Top-level windows are children of the root: their map and unmap reach us from there.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XFlush(display);
  std::printf("watching\n");
  std::fflush(stdout);

  Window target = 0;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (!target && event.type == MapNotify && hasTitle(display, event.xmap.window, title)) {
        target = event.xmap.window;
        std::printf("mapped\n");
        std::fflush(stdout);
      } else if (target && ((event.type == UnmapNotify && event.xunmap.window == target) ||
                            (event.type == DestroyNotify && event.xdestroywindow.window == target))) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("unmapped %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
        XCloseDisplay(display);
        return 0;
      }
    }
    poll(&connection, 1, 100);
  }
  std::printf("%s\n", target ? "the window did not go" : "no window with that title mapped");
  XCloseDisplay(display);
  return target ? 1 : 2;
}
