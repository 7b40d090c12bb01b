#pragma once
// Brightness: the finished picture (world, sprites, coronas) scaled by a factor before the
// overlay is drawn over it, by full-screen blend passes that need nothing of the lighting
// path. 1 leaves the frame untouched.

#include <GL/gl.h>

#include <array>
#include <vector>

#include "render/quad_batch.h"

inline constexpr float DefaultBrightness = 1.0f;
inline constexpr float MinBrightness = 0.5f;
inline constexpr float MaxBrightness = 3.0f;
inline constexpr float BrightnessStep = 0.1f;

// One pass: a screen-filling quad of a grey colour blended with (source, destination).
struct BrightnessPass {
    GLenum source = GL_ONE, destination = GL_ZERO;
    float grey = 0;
};

struct BrightnessPasses {
    int count = 0;
    std::array<BrightnessPass, 2> passes;
};

// The passes that scale the colour buffer by brightness (clamped to the accepted range):
// none at 1; below 1 one multiply (dst × b); up to 2 one pass adding dst × (b − 1) to dst;
// beyond, since a fixed-function blend at most doubles, a doubling and then dst × (b/2 − 1)
// added again.
BrightnessPasses brightnessPasses(float brightness);

// brightness after one step of the − or = key, kept in range and on the step's grid.
float steppedBrightness(float brightness, int steps);

// The passes as screen-filling quads of their grey, untextured, in identity matrices, to draw
// with depth testing off; none at 1.
std::vector<QuadBatch> brightnessQuads(float brightness);
