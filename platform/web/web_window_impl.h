#pragma once
// What the rest of the browser's platform layer knows about a GlWindow: the canvas's WebGL
// context.

#include <emscripten/html5_webgl.h>

#include "platform/gl_window.h"

namespace platform {

struct GlWindow::Impl {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    bool highDpi = false;
    int maxPixelSide = 1;  // the canvas's drawing buffer never gets larger than this
    int swaps = 0;         // frames handed to the browser so far
};

namespace web {

// Gives the canvas's drawing buffer the page's size of it (the device pixel ratio included
// where the window asked for high-DPI pixels): before every frame, so that it follows the
// page and full screen. Nothing happens without a window.
void fitCanvasToPage();
// Frames the live window has handed to the browser so far (0 without a window), counted
// from the last restart.
int swapsSoFar();
void restartSwapCount();
// Between a load's first step and its end (platform/load_status.h): what is swapped then is
// the load's progress, not a frame.
bool loadUnderWay();

}  // namespace web

}  // namespace platform
