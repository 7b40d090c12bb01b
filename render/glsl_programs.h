#pragma once
// The programs of the two GLSL lighting paths: each variant's source (an embedded file of
// render/shaders/ after a prelude of #version and defines) and their building into the
// renderer. The prelude's version is the one the sources are written for, whatever the
// context's: #version 120, which every GL 2.1 driver takes.

#include <GL/gl.h>

#include <array>
#include <string>
#include <vector>

#include "gfx/shader_program.h"
#include "render/lighting_path.h"

class Renderer;

// The most lights one lit draw adds; a polygon reached by more takes further draws.
inline constexpr int GlslLightsPerDraw = 4;

enum class GlslFormula {
    Dot3,      // the texture-environment pass's formula
    Specular,  // the fragment program's
    Full,      // diffuse and specular computed directly
};
inline constexpr int GlslFormulaCount = 3;

// Generic attribute locations.
inline constexpr GLuint PositionAttribute = 0;
inline constexpr GLuint ColourCoordinatesAttribute = 1;
inline constexpr GLuint FrameUAttribute = 2;
inline constexpr GLuint FrameVAttribute = 3;
inline constexpr GLuint FrameNormalAttribute = 4;

// The units the samplers read.
inline constexpr int LightVolumeUnit = 0, NormalMapUnit = 1, HalfAngleUnit = 2, ColourMapUnit = 3;

struct GlslProgramSource {
    std::string name;  // "faithful_light.frag (specular, 3 lights)"
    ShaderSource vertex, fragment;
};

// A lit program: lights from 1 to GlslLightsPerDraw; lightSum leaves the sum in the colour
// buffer for a later pass instead of multiplying it by the colour map.
GlslProgramSource glslLitProgramSource(GlslFormula formula, int lights, bool lightSum);
GlslProgramSource glslColourProgramSource();
GlslProgramSource glslBlackProgramSource();
// Every program a GLSL path needs: the faithful path both combiner formulas, the full one
// its own; each the colour and black programs too. Light sums left for a later pass are
// drawn by the GlslLightsPerDraw-light programs alone (fewer lights are padded with black
// ones, which add exactly nothing).
std::vector<GlslProgramSource> glslProgramSources(LightingPath path);

// Renderer shader-program indices of the programs built; -1 for none.
struct GlslPrograms {
    GlslPrograms();
    // [formula][lights - 1]: the program that multiplies by the colour map.
    std::array<std::array<int, GlslLightsPerDraw>, GlslFormulaCount> lit;
    // [formula]: the GlslLightsPerDraw-light program that leaves the light sum.
    std::array<int, GlslFormulaCount> lightSum;
    int colour = -1;
    int black = -1;

    int litProgram(GlslFormula formula, int lights) const { return lit[size_t(formula)][size_t(lights - 1)]; }
    int lightSumProgram(GlslFormula formula) const { return lightSum[size_t(formula)]; }
};

// Compiles and links every program the path needs that programs does not hold yet, sets
// their samplers to their units and adds them to the renderer. False at the first failure,
// with failure the whole report (the shader's name, the driver's log, the numbered source
// lines the log names).
bool buildGlslPrograms(Renderer& renderer, LightingPath path, GlslPrograms& programs, std::string& failure);
