/*
 * Opens a hidden window and loads the core GL table, trying SDL's offscreen driver if the first
 * attempt fails.
 */
#include "bench/hidden_context.h"

#include <cstdlib>

#include "gfx/gl/gl_core.h"

namespace bench_support {

std::unique_ptr<platform::GlWindow> openHiddenContext(std::string& error, int width, int height) {
    platform::WindowConfig config;
    config.title = "ppl benchmark";
    config.width = width;
    config.height = height;
    config.hidden = true;
    auto window = platform::GlWindow::create(config, error);
    if (!window && !std::getenv("SDL_VIDEODRIVER")) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window = platform::GlWindow::create(config, error);
    }
    // Loading follows window creation because entry points are looked up through its context. On
    // failure the window is dropped, so callers need only test for null.
    if (window && !loadGlCore(platform::glProcAddress)) {
        error = "core GL entry points missing";
        window.reset();
    }
    return window;
}

}  // namespace bench_support
