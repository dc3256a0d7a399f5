#pragma once
// What the package test's X clients share: finding the application's window by its WM_CLASS.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace nook::test {

struct WmClass {
  std::string instance, name;
};

inline WmClass wmClass(Display* display, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return {};
  WmClass c{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return c;
}

// With no window manager the shell's window is a child of the root; with one it may sit inside a
// frame, so the search goes one level down.
inline Window findByClass(Display* display, Window parent, const std::string& wanted, int depth) {
  Window root, up, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
    WmClass c = wmClass(display, children[i]);
    if (c.instance == wanted || c.name == wanted) found = children[i];
    else if (depth > 0) found = findByClass(display, children[i], wanted, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace nook::test
