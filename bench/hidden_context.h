#pragma once
// A hidden GL context for the benchmarks that need the driver.

#include <memory>
#include <string>

#include "platform/gl_window.h"

namespace bench_support {

// A small hidden window with a current context and the core table loaded; without a display
// it falls back to SDL's offscreen driver. Null, with the reason in error, when neither works.
std::unique_ptr<platform::GlWindow> openHiddenContext(std::string& error, int width = 32, int height = 32);

}  // namespace bench_support
