#include "app/load_progress.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/load_bar_glyphs.h"
#include "gfx/gl/gl_core.h"

LoadProgressPacing::Due LoadProgressPacing::update(const LoadProgress& progress, double seconds) {
    Due due;
    if (seconds < QuietSeconds) return due;
    due.events = true;
    // The end is said by the shell, with the load's time.
    const bool newStep = step_ != progress.step && progress.done < 1;
    due.line = newStep || (progress.done < 1 && seconds - lineAt_ >= SecondsPerLine);
    due.bar = due.line || seconds - barAt_ >= SecondsPerBar;
    if (due.line) {
        step_ = progress.step;
        lineAt_ = seconds;
    }
    if (due.bar) barAt_ = seconds;
    shown_ = shown_ || due.line || due.bar;
    return due;
}

std::string describeLoadProgress(const LoadProgress& progress) {
    // Rounded down, so 0.999 reads 99 % and 100 % waits for the end.
    const int percent = int(std::floor(std::clamp(progress.done, 0.0, 1.0) * 100));
    return std::string(progress.step) + ", " + std::to_string(percent) + " % done";
}

namespace {

void fill(int x, int y, int width, int height, float grey) {
    gl.glScissor(x, y, width, height);
    gl.glClearColor(grey, grey, grey, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
}

// The label centred over the bar whose top is at barTop, in cells of as many pixels as fit
// the drawable (one at least); each run of lit pixels in a glyph row is one clear.
void drawLabel(int width, int height, int barTop, std::string_view label) {
    constexpr int Advance = LoadBarGlyphWidth + 1;
    const int textWidth = int(label.size()) * Advance - 1;
    const int cell = std::max(1, std::min(height / 150, width * 9 / 10 / std::max(1, textWidth)));
    const int left = (width - textWidth * cell) / 2, bottom = barTop + 3 * cell + 4;
    for (size_t i = 0; i < label.size(); ++i) {
        const char* const* rows = loadBarGlyph(label[i]);
        if (!rows) continue;
        const int x0 = left + int(i) * Advance * cell;
        for (int row = 0; row < LoadBarGlyphHeight; ++row) {
            const int y = bottom + (LoadBarGlyphHeight - 1 - row) * cell;
            for (int column = 0; column < LoadBarGlyphWidth;) {
                if (rows[row][column] != '#') {
                    ++column;
                    continue;
                }
                int end = column;
                while (end < LoadBarGlyphWidth && rows[row][end] == '#') ++end;
                fill(x0 + column * cell, y, (end - column) * cell, cell, 1);
                column = end;
            }
        }
    }
}

}  // namespace

void drawLoadBar(int width, int height, double done, std::string_view label) {
    // What it changes, to put back (one call for all of it is the fixed-function stages').
    GLfloat clearColour[4] = {0, 0, 0, 0};
    GLint scissorBox[4] = {0, 0, 0, 0}, colourMask[4] = {1, 1, 1, 1};
    gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    gl.glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    gl.glGetIntegerv(GL_COLOR_WRITEMASK, colourMask);
    const bool scissored = gl.glIsEnabled(GL_SCISSOR_TEST);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glEnable(GL_SCISSOR_TEST);
    // Half the width, a fortieth of the height (at least 6 pixels), in the middle.
    const int barWidth = std::max(width / 2, 4), barHeight = std::max(height / 40, 6);
    const int x = (width - barWidth) / 2, y = (height - barHeight) / 2;
    fill(x - 2, y - 2, barWidth + 4, barHeight + 4, 0.5f);
    fill(x, y, barWidth, barHeight, 0);
    const int filled = int(std::lround(std::clamp(done, 0.0, 1.0) * barWidth));
    if (filled > 0) fill(x, y, filled, barHeight, 1);
    drawLabel(width, height, y + barHeight + 2, label);
    gl.glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (!scissored) gl.glDisable(GL_SCISSOR_TEST);
    gl.glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    gl.glColorMask(GLboolean(colourMask[0] != 0), GLboolean(colourMask[1] != 0), GLboolean(colourMask[2] != 0),
                   GLboolean(colourMask[3] != 0));
}
