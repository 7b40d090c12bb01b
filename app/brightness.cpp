/*
 * Reduces a brightness factor to blend passes and turns each into a full-screen grey quad. Both
 * the pass list and the key step clamp to the same range, so an out-of-range setting cannot
 * produce more than two passes.
 */
#include "app/brightness.h"

#include <algorithm>
#include <cmath>


BrightnessPasses brightnessPasses(float brightness) {
    const float b = std::clamp(brightness, MinBrightness, MaxBrightness);
    BrightnessPasses result;
    if (b == 1.0f) return result;
    if (b < 1.0f) {
        // The source term is dropped and the destination is multiplied by the grey, giving dst ×
        // b.
        result.passes[result.count++] = {GL_ZERO, GL_SRC_COLOR, b};
        return result;
    }
    float rest = b;
    if (rest > 2.0f) {
        result.passes[result.count++] = {GL_DST_COLOR, GL_ONE, 1.0f};
        // The first pass has already doubled the picture, so only half the factor remains: for
        // 3.0, rest is 1.5, the second pass adds 0.5, and 2 × 1.5 gives 3.
        rest = b / 2.0f;
    }
    result.passes[result.count++] = {GL_DST_COLOR, GL_ONE, rest - 1.0f};
    return result;
}

float steppedBrightness(float brightness, int steps) {
    // Rounding to whole steps first stops float error building up over many presses: 1.04 with one
    // step up becomes 10 + 1 = 11 tenths, so 1.1.
    const float tenths = std::round(brightness / BrightnessStep) + float(steps);
    return std::clamp(tenths * BrightnessStep, MinBrightness, MaxBrightness);
}

std::vector<QuadBatch> brightnessQuads(float brightness) {
    const BrightnessPasses passes = brightnessPasses(brightness);
    std::vector<QuadBatch> batches;
    for (int i = 0; i < passes.count; ++i) {
        const BrightnessPass& pass = passes.passes[size_t(i)];
        QuadBatch batch;
        batch.space = QuadBatch::Space::Screen;
        batch.textured = false;
        batch.source = pass.source;
        batch.destination = pass.destination;
        QuadBatch::Quad quad = screenQuad(-1, -1, 1, 1, 0, 0, 0, 0);
        quad.colour = {pass.grey, pass.grey, pass.grey};
        batch.quads.push_back(quad);
        batches.push_back(batch);
    }
    return batches;
}
