#include "gtk/gl_display.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace nook::shell {

namespace {

std::string eglErrorName(EGLint error) {
  switch (error) {
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(error));
      return text;
    }
  }
}

}  // namespace

std::optional<std::string> glDisplayFailure() {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return "EGL has no platform displays";
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return "no surfaceless EGL display: " + eglErrorName(eglGetError());
  if (!eglInitialize(display, nullptr, nullptr)) {
    return "the surfaceless EGL display did not initialise: " + eglErrorName(eglGetError());
  }
  // Left initialised: the web view makes this same display (surfaceless, default device) for
  // itself later, and finds it ready instead of loading the driver a second time.
  return std::nullopt;
}

}  // namespace nook::shell
