#pragma once
// The canvas's size in pixels from its size on the page. Plain C++: tested without a browser.

namespace platform {

struct CanvasPixels {
    int width = 1, height = 1;
};

// The page's size of the canvas (CSS pixels) times the device pixel ratio, rounded, so that
// a high-DPI screen gets its own pixels; scaled down, aspect kept, so that neither side
// exceeds maxSide (a large window on a dense screen would otherwise ask for a drawing buffer
// the GL cannot have, or one too slow to fill). Never below 1 x 1; a ratio that is not a
// positive finite number counts as 1.
CanvasPixels canvasPixelSize(double cssWidth, double cssHeight, double pixelRatio, int maxSide);

}  // namespace platform
