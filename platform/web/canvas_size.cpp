/*
 * Turns a page size and pixel ratio into the whole-pixel sides of the canvas.
 */
#include "platform/web/canvas_size.h"

#include <algorithm>
#include <cmath>

namespace platform {

CanvasPixels canvasPixelSize(double cssWidth, double cssHeight, double pixelRatio, int maxSide) {
    if (!std::isfinite(pixelRatio) || pixelRatio <= 0) pixelRatio = 1;
    const double width = std::isfinite(cssWidth) ? std::max(cssWidth, 0.0) * pixelRatio : 0;
    const double height = std::isfinite(cssHeight) ? std::max(cssHeight, 0.0) * pixelRatio : 0;
    // At least 1, since std::clamp needs its lower bound not above its upper.
    const double limit = std::max(maxSide, 1);
    const double longer = std::max(width, height);
    // 3000 x 1000 at ratio 2 with maxSide 4096: 6000 x 2000 becomes 4096 x 1365.
    const double scale = longer > limit ? limit / longer : 1.0;
    const auto side = [&](double pixels) { return int(std::clamp(std::round(pixels * scale), 1.0, limit)); };
    return {side(width), side(height)};
}

}  // namespace platform
