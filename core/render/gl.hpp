#pragma once
// The one GL seam: OpenGL ES 3.0 natively (EGL on Mesa) and WebGL2 under Emscripten use the same
// header and the same calls. Nothing beyond ES 3.0 is used, so both hosts draw the same pixels.
#include <GLES3/gl3.h>
