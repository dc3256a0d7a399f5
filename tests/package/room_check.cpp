// nook-room-check: waits on an X display for a top-level window whose WM_CLASS is <class> in both
// halves (instance and class), then samples its middle until the room is drawn there: at least
// <colours> distinct colours and under a tenth of the window background. The boot overlay and an
// empty window never pass: they hold a handful of colours on the background.
//
//   nook-room-check <class> <timeout-ms> <colours> <out.png>
//
// Prints "class <instance> <class>" when the window maps, then "drawn <ms> <colours>" or
// "not drawn <colours>", and writes the last sample to <out.png> for whoever reads a failure.
// Exits 0 when drawn, 1 when not, 2 when no window with that class mapped.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "x_class.hpp"

namespace {

using nook::test::findByClass;
using nook::test::wmClass;
using nook::test::WmClass;
using Clock = std::chrono::steady_clock;
constexpr unsigned long kBackground = 0x121214;

struct Sample {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  std::size_t colours = 0;
  double background = 1;
};

// The middle half of the window, where the game draws whatever the tool bar and sheets do.
Sample sample(Display* display, Window window) {
  Sample s;
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return s;
  const int x0 = a.width / 4, y0 = a.height / 4;
  XImage* image = XGetImage(display, window, x0, y0, a.width / 2, a.height / 2, AllPlanes, ZPixmap);
  if (!image) return s;
  s.width = image->width;
  s.height = image->height;
  s.rgb.reserve(std::size_t(s.width) * s.height * 3);
  std::unordered_set<unsigned long> seen;
  long background = 0;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y) & 0xffffff;
      seen.insert(pixel);
      background += pixel == kBackground;
      s.rgb.push_back(pixel >> 16);
      s.rgb.push_back((pixel >> 8) & 0xff);
      s.rgb.push_back(pixel & 0xff);
    }
  }
  XDestroyImage(image);
  s.colours = seen.size();
  s.background = double(background) / (double(s.width) * s.height);
  return s;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: nook-room-check <class> <timeout-ms> <colours> <out.png>\n");
    return 2;
  }
  const std::string wanted = argv[1];
  const auto timeout = std::chrono::milliseconds(std::atoi(argv[2]));
  const std::size_t colours = std::strtoul(argv[3], nullptr, 10);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "nook-room-check: no display\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);  // the window may vanish between two requests
  const auto start = Clock::now();
  Window window = 0;
  while (!window && Clock::now() - start < timeout) {
    window = findByClass(display, DefaultRootWindow(display), wanted, 1);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!window) {
    std::printf("no window of class %s mapped\n", wanted.c_str());
    return 2;
  }
  const WmClass c = wmClass(display, window);
  std::printf("class %s %s\n", c.instance.c_str(), c.name.c_str());
  std::fflush(stdout);

  Sample last;
  bool drawn = false;
  while (!drawn && Clock::now() - start < timeout) {
    Sample s = sample(display, window);
    if (s.width == 0) break;  // closed
    drawn = s.colours >= colours && s.background < 0.1;
    last = std::move(s);
    if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  if (drawn) std::printf("drawn %ld %zu\n", ms, last.colours);
  else std::printf("not drawn %zu\n", last.colours);
  if (last.width) stbi_write_png(argv[4], last.width, last.height, 3, last.rgb.data(), last.width * 3);
  XCloseDisplay(display);
  return drawn ? 0 : 1;
}
