#pragma once
// A small hidden window with a current GL context and the core table loaded, for tests
// that render for real (Xvfb or SDL's offscreen driver with Mesa) and read pixels back.

#include <memory>
#include <string>
#include <vector>

#include "platform/gl_window.h"

class GlTestContext {
public:
    explicit GlTestContext(int width = 128, int height = 128);
    ~GlTestContext();
    bool ok() const { return window_ != nullptr; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Fills the extension registry from this context's driver as start-up does: every flag
    // the driver lists, then those whose entry points did not arrive dropped.
    void loadExtensions() const;
    // RGBA bytes of the back buffer, bottom row first (glReadPixels order).
    std::vector<unsigned char> readPixels() const;

private:
    int width_, height_;
    std::string error_;
    std::unique_ptr<platform::GlWindow> window_;
};

// Use as: GlTestContext context; ASSERT_GL_CONTEXT(context);
#define ASSERT_GL_CONTEXT(context) ASSERT_TRUE((context).ok()) << (context).error()
