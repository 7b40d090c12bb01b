/*
 * Puts a GlWindow on the page's canvas through a WebGL 2 context. create() makes the context,
 * reads the size limits from it and registers the window in liveWindow, through which the
 * functions in web find it without being handed one. The frame loop calls fitCanvasToPage() at the
 * start of its turn, so the drawing buffer follows the page, while swapBuffers() only counts.
 * Client sizes are in CSS pixels, drawable sizes in pixels of the drawing buffer.
 */
#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "platform/gl_window.h"
#include "platform/web/browser_events.h"
#include "platform/web/canvas_size.h"
#include "platform/web/page.h"
#include "platform/web/web_window_impl.h"

namespace platform {

namespace {

// Beyond this a dense screen's pixels cost more than they show.
constexpr int CanvasMaxSide = 4096;

// Does not own the Impl: create() sets it, and the destructor clears it before the Impl is freed.
GlWindow::Impl* liveWindow = nullptr;

// GL_MAX_VIEWPORT_DIMS writes two integers, so there is room for two even though other limits fill
// one. The context asked about must already be current.
int glLimit(GLenum name, int index) {
    GLint values[2] = {0, 0};
    glGetIntegerv(name, values);
    return values[index];
}

}  // namespace

namespace web {

void fitCanvasToPage() {
    if (!liveWindow) return;
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size(CanvasSelector, &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) return;
    const double ratio = liveWindow->highDpi ? emscripten_get_device_pixel_ratio() : 1.0;
    const CanvasPixels wanted = canvasPixelSize(cssWidth, cssHeight, ratio, liveWindow->maxPixelSide);
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(CanvasSelector, &width, &height);
    // Setting a canvas's size clears its drawing buffer even when the size stays the same, so it
    // is set only on a real change.
    if (width != wanted.width || height != wanted.height)
        emscripten_set_canvas_element_size(CanvasSelector, wanted.width, wanted.height);
}

int swapsSoFar() { return liveWindow ? liveWindow->swaps : 0; }

void restartSwapCount() {
    if (liveWindow) liveWindow->swaps = 0;
}

}  // namespace web

GlWindow::GlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<GlWindow> GlWindow::create(const WindowConfig& config, std::string& error) {
    web::browserEvents().install();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = 0;  // the page behind the canvas never shows through
    // WebGL takes a yes or no here, not a number of bits: 16 and 24 ask for the same thing.
    attributes.depth = config.depthBits > 0;
    attributes.stencil = 0;
    attributes.antialias = 0;
    attributes.premultipliedAlpha = 0;
    attributes.preserveDrawingBuffer = 0;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    attributes.enableExtensionsByDefault = 1;  // what the extension string lists can be used
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(web::CanvasSelector, &attributes);
    // Failure comes back as zero or a negative value. No Impl exists yet, so liveWindow is left as
    // it was.
    if (context <= 0) {
        error = "the browser gives the page no WebGL 2 context (turned off, not supported, or the graphics "
                "driver is blocked)";
        page::setState("no-webgl2");
        page::showMessage("WebGL 2 is not available",
                          "This browser gives the page no WebGL 2 context: it is turned off, not supported, or the "
                          "graphics driver is blocked. The demo needs WebGL 2.");
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    auto impl = std::make_unique<Impl>();
    impl->context = context;
    impl->highDpi = config.highDpi;
    // The smallest limit wins: a viewport of 8192 x 8192 and a renderbuffer limit of 2048 give
    // 2048, and larger limits stop at 4096. A query that leaves its zeros still gives 1.
    impl->maxPixelSide =
        std::max(1, std::min({CanvasMaxSide, glLimit(GL_MAX_VIEWPORT_DIMS, 0), glLimit(GL_MAX_VIEWPORT_DIMS, 1),
                              glLimit(GL_MAX_RENDERBUFFER_SIZE, 0)}));
    // Must come before the fit, which returns at once while there is no live window.
    liveWindow = impl.get();
    web::fitCanvasToPage();
    return std::unique_ptr<GlWindow>(new GlWindow(std::move(impl)));
}

// config is a copy, so the caller's stays unchanged. create() does not look at hidden.
std::unique_ptr<GlWindow> GlWindow::createHiddenAnywhere(WindowConfig config, std::string& error) {
    config.hidden = true;
    return create(config, error);
}

// Another window may have been created since; the comparison keeps the end of the older one from
// unregistering the newer.
GlWindow::~GlWindow() {
    releaseContext();
    if (liveWindow == impl_.get()) liveWindow = nullptr;
}

// The handle goes back to 0, so a second call, such as the destructor's after an early release,
// does nothing.
void GlWindow::releaseContext() {
    if (!impl_->context) return;
    emscripten_webgl_make_context_current(0);
    emscripten_webgl_destroy_context(impl_->context);
    impl_->context = 0;
}

// The browser shows the frame when the program's turn in the frame loop ends.
void GlWindow::swapBuffers() { ++impl_->swaps; }

std::vector<int> swapIntervalsFor(bool vsync) { return vsync ? std::vector<int>{1} : std::vector<int>{}; }

// Frames come at the display's refresh whatever is asked: the browser has no other pace.
std::optional<int> GlWindow::setVsync(bool vsync) { return vsync ? std::optional<int>(1) : std::nullopt; }

void GlWindow::show() {}
void GlWindow::raiseAndFocus() { emscripten_run_script("document.getElementById('canvas').focus()"); }

// The page, not the program, places and sizes the canvas.
void GlWindow::move(int, int, int, int) {}

// The canvas is the screen: its corner is the origin of both.
void GlWindow::clientToScreen(int&, int&) const {}

// Adding a half before the cut rounds to the nearest pixel: 799.6 gives 800 and 799.4 gives 799.
int GlWindow::clientWidth() const {
    double width = 0, height = 0;
    emscripten_get_element_css_size(web::CanvasSelector, &width, &height);
    return int(width + 0.5);
}

int GlWindow::clientHeight() const {
    double width = 0, height = 0;
    emscripten_get_element_css_size(web::CanvasSelector, &width, &height);
    return int(height + 0.5);
}

// The size fitCanvasToPage() last gave the buffer, which can differ from clientWidth() on a
// high-DPI screen or at the size limit.
int GlWindow::drawableWidth() const {
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(web::CanvasSelector, &width, &height);
    return width;
}

int GlWindow::drawableHeight() const {
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(web::CanvasSelector, &width, &height);
    return height;
}

void* glProcAddress(const char* name) { return emscripten_webgl_get_proc_address(name); }

}  // namespace platform
