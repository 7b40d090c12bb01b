#pragma once
// The lighting paths on this driver: which can run, the program recorded for each combiner
// path that needs one, and the GLSL paths' programs.

#include <array>
#include <string>

#include "gfx/gl/gl2_core.h"
#include "render/glsl_programs.h"
#include "render/lighting_path.h"

class Renderer;

struct LightingPaths {
    LightingSupportTable support;
    // The renderer program each combiner path draws its specular passes with; -1 for none.
    std::array<int, LightingPathCount> program{-1, -1, -1, -1, -1};
    // The GLSL programs built (renderer shader-program indices).
    GlslPrograms glsl;
    // The whole report of each GLSL program that failed to compile or link; empty when none did.
    std::string glslFailures;
    // The driver rasterises in software (GL_RENDERER), where plain 8-bit texels filter much
    // faster than S3TC blocks: the full GLSL path then samples 8-bit copies of the colour maps.
    bool softwareRasteriser = false;

    bool usable(LightingPath path) const { return support[size_t(path)].usable; }
    int programOf(LightingPath path) const { return program[size_t(path)]; }
    // Whether the combiner paths would draw the specular formula where materials ask for it:
    // what the faithful GLSL path draws.
    bool combinerSpecular() const {
        return usable(LightingPath::FragmentShader) || usable(LightingPath::RegisterCombiners);
    }
};

// Whether a GL_RENDERER string names a software rasteriser (Mesa's llvmpipe, softpipe and
// swrast, SwiftShader).
bool isSoftwareRasteriser(const char* renderer);

// Asks the extension registry, the GL 2.0 table's load (gl2) and the driver (the
// general-combiner count, the renderer's name) what each path needs, and records the programs of the paths that
// can run. A GLSL program that fails is reported on standard error (and kept in
// glslFailures). Call right after the Renderer is made and before anything else is
// registered, so that the first combiner program recorded takes the slot SpecularBumpProgram.
LightingPaths setUpLightingPaths(Renderer& renderer, const Gl2Load& gl2);
