/*
 * Builds a hidden SDL window with a core-profile context, loads the GL function tables through it
 * and reads its back buffer. A failing step in the constructor leaves its reason in error_ and
 * context_ null, and the destructor releases just what was acquired.
 */
#include "tests/support/core_gl_context.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_framebuffer.h"
#include "platform/gl_window.h"

CoreGlTestContext::CoreGlTestContext(int width, int height) : width_(width), height_(height) {
    video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!video_) {
        error_ = std::string("no video: ") + SDL_GetError();
        return;
    }
    // Set before the window is created, because SDL chooses the window's pixel format from these
    // attributes.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("ppl core test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    // The other tests' windows ask for their own kind of context.
    SDL_GL_ResetAttributes();
    // Also catches a failed window, since context_ then stays null.
    if (!context_) {
        error_ = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return;
    }
    const bool core = loadGlCore(platform::glProcAddress);  // the removed rows are stubs: never called
    const Gl2Load gl2Load = loadGl2Core(platform::glProcAddress);
    const FramebufferLoad framebuffers = loadFramebufferObjects(platform::glProcAddress);
    auto genVertexArrays = reinterpret_cast<PFNGLGENVERTEXARRAYSPROC>(SDL_GL_GetProcAddress("glGenVertexArrays"));
    auto bindVertexArray = reinterpret_cast<PFNGLBINDVERTEXARRAYPROC>(SDL_GL_GetProcAddress("glBindVertexArray"));
    if (!core || !gl2Load.loaded || !framebuffers.loaded || !genVertexArrays || !bindVertexArray) {
        error_ = "entry points missing: " + gl2Load.reason + "; " + framebuffers.reason;
        // Clearing context_ makes ok() false and keeps the destructor from deleting it again; the
        // window is left for the destructor.
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        return;
    }
    genVertexArrays(1, &vertexArray_);
    bindVertexArray(vertexArray_);
    gl.glViewport(0, 0, width, height);
}

CoreGlTestContext::~CoreGlTestContext() {
    if (context_) {
        auto deleteVertexArrays =
            reinterpret_cast<PFNGLDELETEVERTEXARRAYSPROC>(SDL_GL_GetProcAddress("glDeleteVertexArrays"));
        // Needs the context still current, so it comes before the context, its window and the
        // video subsystem go, in that order.
        if (deleteVertexArrays) deleteVertexArrays(1, &vertexArray_);
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    gl2 = Gl2Core();
    glFramebuffer = GlFramebufferTable();
    // SDL counts subsystem starts, so this pairs only with a successful one.
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::vector<unsigned char> CoreGlTestContext::readPixels() const {
    // Four bytes a pixel: 64 by 64 takes 16384.
    std::vector<unsigned char> pixels(size_t(width_) * size_t(height_) * 4);
    // Keeps rows unpadded whatever was set before: an alignment of 8 would stretch the 12-byte
    // rows of an image 3 pixels wide to 16, past the vector's end.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadBuffer(GL_BACK);
    gl.glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
