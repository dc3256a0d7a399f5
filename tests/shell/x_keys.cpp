// nook-x-keys: real X key presses for the shell's keyboard test. It waits for the top-level
// window with the given title, then follows the probe's output file: for every line that holds
// "press":"<keys>" (key names joined by +, such as Shift+Tab) it gives the window the keyboard
// and presses that chord with the XTest extension, modifiers first and released last.
//
//   nook-x-keys <title> <seconds> <probe output file>
//
// Exits 0 when the window closed within the time, 1 when it did not, 2 when none mapped.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "x_windows.hpp"

namespace {

using nook::test::Clock;
using nook::test::openInputDisplay;
using nook::test::pause;
using nook::test::waitForWindow;

// The chord of a probe line, or empty when the line asks for none.
std::string chordOf(const std::string& line) {
  const std::string key = "\"press\":\"";
  const auto at = line.find(key);
  if (at == std::string::npos) return {};
  const auto start = at + key.size();
  const auto end = line.find('"', start);
  return end == std::string::npos ? std::string{} : line.substr(start, end - start);
}

bool press(Display* display, Window window, const std::string& chord) {
  std::vector<KeyCode> codes;
  for (std::size_t from = 0; from <= chord.size();) {
    const auto plus = chord.find('+', from);
    const std::string name = chord.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
    std::string keysym = name == "Shift" ? "Shift_L" : name == "Control" ? "Control_L" : name;
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
    if (!code) {
      std::printf("no key for %s\n", name.c_str());
      return false;
    }
    codes.push_back(code);
    if (plus == std::string::npos) break;
    from = plus + 1;
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  for (KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
  XFlush(display);
  pause(30);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display, *it, False, CurrentTime);
  XFlush(display);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: nook-x-keys <title> <seconds> <probe output file>\n");
    return 2;
  }
  const char* title = argv[1];
  const auto deadline = Clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  Display* display = openInputDisplay("nook-x-keys");
  if (!display) return 2;
  const Window target = waitForWindow(display, title, deadline);
  if (!target) {
    std::printf("no window titled %s mapped\n", title);
    return 2;
  }
  std::size_t read = 0;  // characters of the probe's output already looked at
  int chords = 0;
  while (Clock::now() < deadline) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, target, &a) || a.map_state != IsViewable) break;
    std::ifstream in(argv[3]);
    in.seekg(std::streamoff(read));
    std::string line;
    // Only whole lines: one still being written is read again next time.
    while (in.good() && std::getline(in, line) && !in.eof()) {
      read += line.size() + 1;
      if (const auto chord = chordOf(line); !chord.empty() && press(display, target, chord)) ++chords;
    }
    pause(20);
  }
  std::printf("chords %d\n", chords);
  XCloseDisplay(display);
  return Clock::now() < deadline ? 0 : 1;
}
