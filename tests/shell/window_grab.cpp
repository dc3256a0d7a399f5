// nook-window-grab: watches an X display for a top-level window with the given title and
// samples its pixels from the moment it maps, to show what the user sees before and while the
// page paints.
//
//   nook-window-grab <title> <watch-ms> <rrggbb>
//
// Prints "mapped <wall-clock ms>", then one line per sampled frame:
// "frame <ms since map> <share of rrggbb> <share of white>",
// and exits 0 when the first frame is (nearly) all rrggbb and no frame is noticeably white;
// 1 otherwise; 2 when no such window mapped within 20 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "x_windows.hpp"

namespace {

using nook::test::hasTitle;
using nook::test::ignoreErrors;

using Clock = std::chrono::steady_clock;

struct Shares {
  double expected, white;
};

Shares sample(Display* display, Window window, unsigned long expected) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
    return {-1, -1};
  }
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return {-1, -1};
  long total = 0, same = 0, white = 0;
  for (int y = 0; y < image->height; y += 2) {
    for (int x = 0; x < image->width; x += 2) {
      unsigned long pixel = XGetPixel(image, x, y) & 0xffffff;
      ++total;
      same += pixel == expected;
      white += pixel == 0xffffff;
    }
  }
  XDestroyImage(image);
  return {double(same) / total, double(white) / total};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: nook-window-grab <title> <watch-ms> <rrggbb>\n");
    return 2;
  }
  const char* title = argv[1];
  const int watchMs = std::atoi(argv[2]);
  const unsigned long expected = std::strtoul(argv[3], nullptr, 16);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "nook-window-grab: no display\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);  // the window may vanish between two requests
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XFlush(display);
  std::printf("watching\n");
  std::fflush(stdout);

  Window target = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!target && Clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && hasTitle(display, event.xmap.window, title)) target = event.xmap.window;
    }
    if (!target) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!target) {
    std::printf("no window titled %s mapped\n", title);
    return 2;
  }

  const auto mapped = Clock::now();
  std::printf("mapped %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch()).count()));
  bool ok = true;
  for (int frame = 0;; ++frame) {
    auto at = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - mapped).count();
    if (at > watchMs) break;
    Shares s = sample(display, target, expected);
    if (s.expected < 0) break;  // closed
    std::printf("frame %ld %.4f %.4f\n", static_cast<long>(at), s.expected, s.white);
    if ((frame == 0 && s.expected < 0.99) || s.white > 0.01) ok = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  XCloseDisplay(display);
  return ok ? 0 : 1;
}
