#pragma once
// Picking the full-screen mode closest to the wanted one.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display_modes.h"

// Narrows the modes (in the platform's order) down by colour depth, then width, height and
// refresh rate, each time keeping the closest value; the first mode left wins. No mode left
// (no width strictly between 0 and twice the wanted one, say) gives nothing.
std::optional<platform::DisplayMode> chooseDisplayMode(std::vector<platform::DisplayMode> modes, int32_t width,
                                                       int32_t height, int32_t bitsPerPixel, int32_t refreshRate);
