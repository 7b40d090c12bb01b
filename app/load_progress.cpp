/*
 * Decides when a load's progress is due to be shown, puts it into words and paints it as a bar.
 * The pacing moves its times on for whatever it reports as due, so the caller has to show what it
 * gets back. The bar is painted from scratch on each call, and swapping the buffers is left to the
 * caller.
 */
#include "app/load_progress.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

}  // namespace

void drawLoadBar(int width, int height, double done) {
    gl.glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT | GL_ENABLE_BIT);
    // glClear obeys the scissor box and the colour mask, so both are opened up for the black to
    // reach the whole window.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glEnable(GL_SCISSOR_TEST);
    // Half the width, a fortieth of the height (at least 6 pixels), in the middle.
    const int barWidth = std::max(width / 2, 4), barHeight = std::max(height / 40, 6);
    const int x = (width - barWidth) / 2, y = (height - barHeight) / 2;
    // Black over a slightly larger grey leaves a two-pixel frame. At 800 x 600 the bar is 400 x 15
    // at (200, 292).
    fill(x - 2, y - 2, barWidth + 4, barHeight + 4, 0.5f);
    fill(x, y, barWidth, barHeight, 0);
    const int filled = int(std::lround(std::clamp(done, 0.0, 1.0) * barWidth));
    if (filled > 0) fill(x, y, filled, barHeight, 1);
    gl.glPopAttrib();
}
