/*
 * Opens an EGL display on Mesa's surfaceless platform, makes a GL ES 3 context there and binds it
 * to the calling thread with no surface, so drawing has to go to framebuffer objects. Each step of
 * the constructor needs the one before it, and the destructor undoes them in reverse order. Builds
 * for the page compile none of this.
 */
#ifndef __EMSCRIPTEN__
#include "render/headless_gl.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>

#include "base/error.hpp"

namespace nook {

struct HeadlessGl::State {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
};

HeadlessGl::HeadlessGl() : state_(std::make_unique<State>()) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) throw Error("headless gl needs eglGetPlatformDisplayEXT");
  state_->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (state_->display == EGL_NO_DISPLAY || !eglInitialize(state_->display, nullptr, nullptr))
    throw Error("headless gl found no surfaceless display");
  if (!eglBindAPI(EGL_OPENGL_ES_API)) throw Error("headless gl has no gl es");
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  eglChooseConfig(state_->display, configAttributes, &config, 1, &count);
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  // When no config matches, the context is asked for without one, and only a failure of that call
  // is fatal.
  state_->context = eglCreateContext(state_->display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                     contextAttributes);
  if (state_->context == EGL_NO_CONTEXT) throw Error("headless gl could not make a gl es 3 context");
  if (!eglMakeCurrent(state_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, state_->context))
    throw Error("headless gl could not make its context current");
}

HeadlessGl::~HeadlessGl() {
  // Unbinding comes first because EGL puts off destroying a context that is still current.
  eglMakeCurrent(state_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (state_->context != EGL_NO_CONTEXT) eglDestroyContext(state_->display, state_->context);
  eglTerminate(state_->display);
}

}  // namespace nook
#endif
