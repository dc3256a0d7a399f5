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

using nook::test::Clock;
using nook::test::openInputDisplay;
using nook::test::pause;
using nook::test::waitForWindow;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: nook-x-drag <title> <seconds>\n");
    return 2;
  }
  const char* title = argv[1];
  const auto deadline = Clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  Display* display = openInputDisplay("nook-x-drag");
  if (!display) return 2;
  const Window target = waitForWindow(display, title, deadline);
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
    XTranslateCoordinates(display, target, DefaultRootWindow(display), a.width / 2, a.height / 2, &x, &y, &child);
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
