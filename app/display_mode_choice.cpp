#include "app/display_mode_choice.h"

#include <cstdlib>

namespace {

using platform::DisplayMode;

// Removes the modes that fail keep(); a removed mode's place takes the list's last mode,
// which is looked at next. This order decides which mode ends up first.
template <typename Keep>
void removeUnless(std::vector<DisplayMode>& modes, Keep keep) {
    for (size_t i = 0; i < modes.size();) {
        if (keep(modes[i])) {
            ++i;
            continue;
        }
        modes[i] = modes.back();
        modes.pop_back();
    }
}

// The value closest to wanted, the first of equally close ones; starts from 0, so a value
// must lie strictly between 0 and twice the wanted one to be chosen at all.
uint32_t closest(const std::vector<DisplayMode>& modes, uint32_t DisplayMode::*field, int32_t wanted) {
    int64_t best = 0;
    for (const DisplayMode& mode : modes) {
        const int64_t value = mode.*field;
        if (std::llabs(value - wanted) < std::llabs(best - wanted)) best = value;
    }
    return uint32_t(best);
}

uint32_t targetDepth(const std::vector<DisplayMode>& modes, uint32_t wanted) {
    bool haveAbove = false, haveBelow = false;
    uint32_t above = 0, below = 0;
    for (const DisplayMode& mode : modes) {
        const uint32_t depth = mode.bitsPerPixel;
        if (depth == wanted) return wanted;
        if (depth > wanted && (!haveAbove || depth < above)) above = depth, haveAbove = true;
        if (depth < wanted && (!haveBelow || depth > below)) below = depth, haveBelow = true;
    }
    return haveAbove ? above : below;
}

}  // namespace

std::optional<DisplayMode> chooseDisplayMode(std::vector<DisplayMode> modes, int32_t width, int32_t height,
                                             int32_t bitsPerPixel, int32_t refreshRate) {
    const uint32_t depth = targetDepth(modes, uint32_t(bitsPerPixel));
    removeUnless(modes, [&](const DisplayMode& m) { return m.bitsPerPixel == depth; });
    const uint32_t bestWidth = closest(modes, &DisplayMode::width, width);
    removeUnless(modes, [&](const DisplayMode& m) { return m.width == bestWidth; });
    const uint32_t bestHeight = closest(modes, &DisplayMode::height, height);
    removeUnless(modes, [&](const DisplayMode& m) { return m.height == bestHeight; });
    const uint32_t bestRefresh = closest(modes, &DisplayMode::refreshRate, refreshRate);
    removeUnless(modes, [&](const DisplayMode& m) { return m.refreshRate == bestRefresh; });
    if (modes.empty()) return std::nullopt;
    return modes.front();
}
