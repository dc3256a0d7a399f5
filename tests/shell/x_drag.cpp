// nook-x-drag: real X input for the shell's input test. It waits for the top-level window with
// the given title, then drags across its middle with the XTest extension's pointer (the button
// held, 80 px to the right in 8 moves) once every 2 s until the window goes away, so a drag that
// came before the page was ready is simply made again.
//
//   nook-x-drag <title> <seconds>
//
// Exits 0 when the window closed within the time, 1 when it did not, 2 when none mapped.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "x_windows.hpp"

namespace {

using nook::test::hasTitle;
using nook::test::ignoreErrors;

using Clock = std::chrono::steady_clock;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: nook-x-drag <title> <seconds>\n");
    return 2;
  }
  const char* title = argv[1];
  const auto deadline = Clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  Display* display = XOpenDisplay(nullptr);
  int event, error, major, minor;
  if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "nook-x-drag: no display with the XTest extension\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);  // the window may vanish between two requests
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XFlush(display);

  Window target = 0;
  while (!target && Clock::now() < deadline) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == MapNotify && hasTitle(display, e.xmap.window, title)) target = e.xmap.window;
    }
    if (!target) pause(5);
  }
  if (!target) {
    std::printf("no window titled %s mapped\n", title);
    return 2;
  }
  int drags = 0;
  while (Clock::now() < deadline) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, target, &a) || a.map_state != IsViewable) break;
    int x, y;
    Window child;
    XTranslateCoordinates(display, target, root, a.width / 2, a.height / 2, &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    for (int step = 1; step <= 8; ++step) {
      pause(16);
      XTestFakeMotionEvent(display, -1, x + step * 10, y, CurrentTime);
      XFlush(display);
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    ++drags;
    pause(2000);
  }
  std::printf("drags %d\n", drags);
  XCloseDisplay(display);
  return Clock::now() < deadline ? 0 : 1;
}
