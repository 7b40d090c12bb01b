#include "app/brightness.h"

#include <algorithm>
#include <cmath>

#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"

BrightnessPasses brightnessPasses(float brightness) {
    const float b = std::clamp(brightness, MinBrightness, MaxBrightness);
    BrightnessPasses result;
    if (b == 1.0f) return result;
    if (b < 1.0f) {
        result.passes[result.count++] = {GL_ZERO, GL_SRC_COLOR, b};
        return result;
    }
    float rest = b;
    if (rest > 2.0f) {
        result.passes[result.count++] = {GL_DST_COLOR, GL_ONE, 1.0f};
        rest = b / 2.0f;
    }
    result.passes[result.count++] = {GL_DST_COLOR, GL_ONE, rest - 1.0f};
    return result;
}

float steppedBrightness(float brightness, int steps) {
    const float tenths = std::round(brightness / BrightnessStep) + float(steps);
    return std::clamp(tenths * BrightnessStep, MinBrightness, MaxBrightness);
}

void applyBrightness(Renderer& renderer, float brightness) {
    const BrightnessPasses passes = brightnessPasses(brightness);
    if (passes.count == 0) return;
    renderer.applyMatrices(Mat4::identity(), Mat4::identity());
    renderer.apply();  // no textures, no program
    for (int i = 0; i < passes.count; ++i) {
        const BrightnessPass& pass = passes.passes[size_t(i)];
        renderer.applyBlend(pass.source, pass.destination);
        renderer.applyColour(pass.grey, pass.grey, pass.grey);
        gl.glBegin(GL_QUADS);
        gl.glVertex2f(-1, -1);
        gl.glVertex2f(1, -1);
        gl.glVertex2f(1, 1);
        gl.glVertex2f(-1, 1);
        gl.glEnd();
    }
    renderer.applyBlend(GL_ONE, GL_ZERO);
}
