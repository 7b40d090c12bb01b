/*
 * Assembles the GLSL sources of the lit, colour map and black programs and builds them into the
 * renderer. Each lit variant is the same pair of files under different defines, chosen by formula,
 * number of lights and whether the light sum is left in the colour buffer. buildGlslPrograms makes
 * the variants a lighting path needs and stores their renderer indices in GlslPrograms, where
 * drawing code looks them up; glslProgramSources lists the same set as sources, without GL. The
 * two walk the same formulas and light counts, so a variant added to one belongs in the other.
 */
#include "render/glsl_programs.h"

#include "gfx/gl/gl2_core.h"
#include "gfx/renderer.h"
#include "render/shader_files.h"

namespace {

constexpr const char* VersionLine = "#version 120\n";

const char* formulaName(GlslFormula formula) {
    switch (formula) {
    case GlslFormula::Dot3: return "dot3";
    case GlslFormula::Specular: return "specular";
    case GlslFormula::Full: return "full";
    }
    return "";
}

// The version line, the defines, then the file.
ShaderSource variant(const char* file, const std::string& defines, const std::string& description) {
    return {std::string(file) + (description.empty() ? "" : " (" + description + ")"),
            VersionLine + defines + std::string(embeddedShader(file))};
}

constexpr ShaderAttribute attributes[] = {
    {PositionAttribute, "position"},
    {ColourCoordinatesAttribute, "colourCoordinates"},
    {FrameUAttribute, "frameU"},
    {FrameVAttribute, "frameV"},
    {FrameNormalAttribute, "frameNormal"},
};

struct SamplerUnit {
    const char* sampler;
    int unit;
};

// These units have to agree with the order in which a draw requests its textures, since the
// samplers are set once at build and not again.
constexpr SamplerUnit samplerUnits[] = {
    {"lightVolume", LightVolumeUnit},
    {"normalMap", NormalMapUnit},
    {"halfAngleNormaliser", HalfAngleUnit},
    {"colourMap", ColourMapUnit},
};

// The program's index in the renderer, or -1 with failure set.
int build(Renderer& renderer, const GlslProgramSource& source, std::string& failure) {
    // A name the program does not use is bound harmlessly.
    std::unique_ptr<ShaderProgram> program =
        ShaderProgram::build(source.name, source.vertex, source.fragment, attributes, failure);
    if (!program) return -1;
    const int index = renderer.addShaderProgram(std::move(program));
    // Bound through the renderer, so that its cache knows; the next apply unbinds it.
    renderer.requestShaderProgram(index);
    // apply makes the program current, which glUniform1i below relies on: it writes to the program
    // in use.
    renderer.apply();
    const ShaderProgram& made = *renderer.shaderProgram(index);
    for (const SamplerUnit& s : samplerUnits) {
        const GLint location = made.uniformLocation(s.sampler);
        // A variant that does not use a sampler has no location for it, and is skipped.
        if (location >= 0) gl2.glUniform1i(location, s.unit);
    }
    // Every uniform a draw sets, asked now: frames then ask GL nothing.
    for (const char* uniform : {"viewProjection", "lightPosition", "lightScale", "lightColour", "eye"})
        made.uniformLocation(uniform);
    return index;
}

}  // namespace

GlslPrograms::GlslPrograms() {
    // -1 marks a slot as not built, which is what buildGlslPrograms tests before it builds.
    for (auto& row : lit) row.fill(-1);
    lightSum.fill(-1);
}

GlslProgramSource glslLitProgramSource(GlslFormula formula, int lights, bool lightSum) {
    std::string defines = "#define LIGHTS " + std::to_string(lights) + "\n";
    if (formula == GlslFormula::Specular) defines += "#define SPECULAR\n";
    if (formula == GlslFormula::Full) defines += "#define FULL\n";
    // Copied before LIGHT_SUM is added: that define reaches the fragment shader alone.
    const std::string vertexDefines = defines;
    if (lightSum) defines += "#define LIGHT_SUM\n";
    const std::string description = std::string(formulaName(formula)) + ", " + std::to_string(lights) +
                                    (lights == 1 ? " light" : " lights") + (lightSum ? ", light sum" : "");
    const char* fragment = formula == GlslFormula::Full ? "full_light.frag" : "faithful_light.frag";
    return {std::string("lit ") + description, variant("lit_surface.vert", vertexDefines, description),
            variant(fragment, defines, description)};
}

GlslProgramSource glslColourProgramSource() {
    return {"colour map", variant("plain_surface.vert", "", ""), variant("colour_map.frag", "", "")};
}

GlslProgramSource glslBlackProgramSource() {
    return {"black", variant("plain_surface.vert", "", ""), variant("black.frag", "", "")};
}

namespace {

std::vector<GlslFormula> formulasOf(LightingPath path) {
    if (path == LightingPath::GlslFull) return {GlslFormula::Full};
    return {GlslFormula::Dot3, GlslFormula::Specular};
}

}  // namespace

// The faithful path gets 2 formulas x (4 light counts + 1 light sum) + 2 = 12 programs, the full
// path 5 + 2 = 7.
std::vector<GlslProgramSource> glslProgramSources(LightingPath path) {
    std::vector<GlslProgramSource> sources;
    for (const GlslFormula formula : formulasOf(path)) {
        for (int lights = 1; lights <= GlslLightsPerDraw; ++lights)
            sources.push_back(glslLitProgramSource(formula, lights, false));
        sources.push_back(glslLitProgramSource(formula, GlslLightsPerDraw, true));
    }
    sources.push_back(glslColourProgramSource());
    sources.push_back(glslBlackProgramSource());
    return sources;
}

bool buildGlslPrograms(Renderer& renderer, LightingPath path, GlslPrograms& programs, std::string& failure) {
    // A slot already filled is left alone, so a second call for another path builds only what is
    // missing, such as the colour and black programs just once. After a failure the slots filled
    // so far keep their programs and the failed one stays at -1.
    auto make = [&](int& slot, const GlslProgramSource& source) {
        if (slot < 0) slot = build(renderer, source, failure);
        return slot >= 0;
    };
    for (const GlslFormula formula : formulasOf(path)) {
        // Light counts start at 1 and slots at 0: the program for 3 lights is in slot 2.
        for (int lights = 1; lights <= GlslLightsPerDraw; ++lights)
            if (!make(programs.lit[size_t(formula)][size_t(lights - 1)],
                      glslLitProgramSource(formula, lights, false)))
                return false;
        if (!make(programs.lightSum[size_t(formula)], glslLitProgramSource(formula, GlslLightsPerDraw, true)))
            return false;
    }
    // The black program is not tried when the colour one fails, so failure still holds the first
    // report.
    return make(programs.colour, glslColourProgramSource()) && make(programs.black, glslBlackProgramSource());
}
