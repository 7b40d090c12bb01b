#pragma once
// The GL 2.0 and framebuffer tables a shader test on a compatibility context loads itself,
// emptied again when it goes. Declared after the context and before what calls the tables,
// it outlives all that calls them.

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_framebuffer.h"
#include "platform/gl_window.h"

struct LoadedShaderTables {
    Gl2Load gl2Load = loadGl2Core(platform::glProcAddress);
    FramebufferLoad framebuffers = loadFramebufferObjects(platform::glProcAddress);

    LoadedShaderTables() = default;
    LoadedShaderTables(const LoadedShaderTables&) = delete;
    LoadedShaderTables& operator=(const LoadedShaderTables&) = delete;
    ~LoadedShaderTables() {
        gl2 = Gl2Core();
        glFramebuffer = GlFramebufferTable();
    }
};
