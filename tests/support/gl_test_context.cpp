/*
 * Opens a hidden window, loads the core GL table through it and reads rendered pixels back. A
 * failure at either step leaves window_ null, which ok() reports, so ok() must hold before
 * anything is drawn or read.
 */
#include "tests/support/gl_test_context.h"

#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"

GlTestContext::GlTestContext(int width, int height) : width_(width), height_(height) {
    platform::WindowConfig config;
    config.title = "ppl test";
    config.width = width;
    config.height = height;
    config.hidden = true;
    window_ = platform::GlWindow::create(config, error_);
    if (window_ && !loadGlCore(platform::glProcAddress)) {
        error_ = "core GL entry points missing";
        window_.reset();
    }
    if (window_) gl.glViewport(0, 0, width, height);
}

GlTestContext::~GlTestContext() = default;

void GlTestContext::loadExtensions() const {
    // Starts from an empty registry, so that no flag from an earlier context's driver stays set.
    glExtensions = GlExtensions();
    glExtensions.load(platform::glProcAddress);
    glExtensions.dropExtensionsWithoutEntryPoints();
}

std::vector<unsigned char> GlTestContext::readPixels() const {
    std::vector<unsigned char> pixels(size_t(width_) * height_ * 4);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadBuffer(GL_BACK);
    gl.glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
