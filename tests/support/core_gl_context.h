#pragma once
// A hidden window with an OpenGL 3.3 core-profile context, for the tests of what only core
// and ES shaders have (a shadow cube sampler), until the platform layer asks for such
// contexts itself. The core table, the GL 2.0 table and the framebuffer table are loaded, and
// a vertex array object stays bound, as a core context needs one for every draw.

#include <SDL.h>

#include <string>
#include <vector>

class CoreGlTestContext {
public:
    explicit CoreGlTestContext(int width = 64, int height = 64);
    ~CoreGlTestContext();
    CoreGlTestContext(const CoreGlTestContext&) = delete;
    CoreGlTestContext& operator=(const CoreGlTestContext&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    // RGBA bytes of the back buffer, bottom row first.
    std::vector<unsigned char> readPixels() const;

private:
    int width_, height_;
    std::string error_;
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    unsigned vertexArray_ = 0;
};

#define ASSERT_CORE_GL_CONTEXT(context) ASSERT_TRUE((context).ok()) << (context).error()
