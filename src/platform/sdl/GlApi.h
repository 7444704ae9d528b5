#pragma once
// The OpenGL API the renderer is written against, in one place: OpenGL 3.3 core through
// libepoxy on a desktop, the browser's WebGL 2 (OpenGL ES 3.0) in the web build. The renderer
// uses only what both offer; the shader languages differ in their #version line alone
// (platform/render/Shaders.h).

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
