#pragma once
// The lighting paths on this driver: which can run, and the program recorded for each path
// that needs one.

#include <array>

#include "render/lighting_path.h"

class Renderer;

struct LightingPaths {
    LightingSupportTable support;
    // The renderer program each path draws its specular passes with; -1 for none.
    std::array<int, LightingPathCount> program{-1, -1, -1};

    bool usable(LightingPath path) const { return support[size_t(path)].usable; }
    int programOf(LightingPath path) const { return program[size_t(path)]; }
};

// Asks the extension registry and the driver (the general-combiner count) what each path
// needs and records the programs of the paths that can run. Call right after the Renderer is
// made and before anything else is registered, so that the first program recorded takes the
// slot SpecularBumpProgram.
LightingPaths setUpLightingPaths(Renderer& renderer);
