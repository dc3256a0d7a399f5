// nook-message-check: waits on an X display for a top-level window whose WM_CLASS is <class>, lets
// it paint, keeps a picture of it, and closes it as a user would (the window manager's close
// request, WM_DELETE_WINDOW).
//
//   nook-message-check <class> <timeout-ms> <out.png>
//
// Prints "title <title>", "size <width>x<height> colours <n>" and "closed". Exits 0 when a window
// with something drawn in it (more than a plain background: its text) mapped and was asked to
// close, 1 when it was blank, 2 when no such window mapped.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "x_class.hpp"

namespace {

using Clock = std::chrono::steady_clock;

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

std::string title(Display* display, Window window) {
  char* name = nullptr;
  std::string text = XFetchName(display, window, &name) && name ? name : "";
  if (name) XFree(name);
  return text;
}

// The whole window as RGB, and how many colours it holds.
std::size_t grab(Display* display, Window window, const char* out) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a)) return 0;
  XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return 0;
  std::vector<unsigned char> rgb;
  std::unordered_set<unsigned long> seen;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y) & 0xffffff;
      seen.insert(pixel);
      rgb.insert(rgb.end(), {static_cast<unsigned char>(pixel >> 16),
                             static_cast<unsigned char>(pixel >> 8), static_cast<unsigned char>(pixel)});
    }
  }
  stbi_write_png(out, image->width, image->height, 3, rgb.data(), image->width * 3);
  std::printf("size %dx%d colours %zu\n", image->width, image->height, seen.size());
  XDestroyImage(image);
  return seen.size();
}

void requestClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: nook-message-check <class> <timeout-ms> <out.png>\n");
    return 2;
  }
  const std::string wanted = argv[1];
  const auto timeout = std::chrono::milliseconds(std::atoi(argv[2]));
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "nook-message-check: no display\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);
  const auto start = Clock::now();
  Window window = 0;
  while (!window && Clock::now() - start < timeout) {
    window = nook::test::findByClass(display, DefaultRootWindow(display), wanted, 1);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!window) {
    std::printf("no window of class %s mapped\n", wanted.c_str());
    return 2;
  }
  std::printf("title %s\n", title(display, window).c_str());
  // A window paints shortly after it maps.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::size_t colours = grab(display, window, argv[3]);
  requestClose(display, window);
  std::printf("closed\n");
  XCloseDisplay(display);
  return colours > 2 ? 0 : 1;
}
