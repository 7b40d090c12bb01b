/*
 * Builds the shader programs of the GLSL paths and finds them again for a draw. glslVariants lists
 * what must exist, glslProgramSource writes the two shaders of one entry, link builds them and
 * hands the program to the renderer, and GlslProgramTable::build runs that chain over the list,
 * giving up at the first failure. For each program the table keeps its variant, renderer index and
 * uniform locations. lit, lightSum, colour and black then make up a variant and search for an
 * equal one, so list and lookups must agree field by field.
 */
#include "render/glsl/glsl_programs.h"

#include <algorithm>

#include "gfx/gl/gl2_core.h"
#include "gfx/renderer.h"
#include "render/glsl/shader_prelude.h"

namespace {

const char* formulaName(GlslFormula formula) {
    switch (formula) {
    case GlslFormula::Dot3: return "dot3";
    case GlslFormula::Specular: return "specular";
    case GlslFormula::Full: return "full";
    }
    return "";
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

// The shadow rows take units 4 to 7, one per light slot, so a larger GlslLightsPerDraw needs more
// rows here. Names must match the shaders' samplers, for one that is not found is skipped in link.
constexpr SamplerUnit samplerUnits[] = {
    {"lightVolume", LightVolumeUnit},
    {"normalMap", NormalMapUnit},
    {"halfAngleNormaliser", HalfAngleUnit},
    {"colourMap", ColourMapUnit},
    {"shadowMap0", FirstShadowMapUnit},
    {"shadowMap1", FirstShadowMapUnit + 1},
    {"shadowMap2", FirstShadowMapUnit + 2},
    {"shadowMap3", FirstShadowMapUnit + 3},
};

GlslProgramSource litSource(ShaderLanguage language, GlslFormula formula, int lights, bool lightSum,
                            const std::optional<GlslShadowLookup>& shadows) {
    std::string defines = "#define LIGHTS " + std::to_string(lights) + "\n";
    if (formula == GlslFormula::Specular) defines += "#define SPECULAR\n";
    if (formula == GlslFormula::Full) defines += "#define FULL\n";
    // Dot3 and Specular programs come out unshadowed even when shadows is given, so a shadowed
    // table still holds plain ones for translucent polygons.
    const bool shadowed = shadows && formula == GlslFormula::Full;
    if (shadowed) defines += "#define SHADOWS\n";
    // Taken before LIGHT_SUM and the lookup functions are appended, which go to the fragment
    // shader alone.
    const std::string vertexDefines = defines;
    if (lightSum) defines += "#define LIGHT_SUM\n";
    if (shadowed) defines += shadowLookupFunctions(language, shadows->storage, shadows->filter);
    const std::string description =
        std::string(formulaName(formula)) + ", " + std::to_string(lights) + (lights == 1 ? " light" : " lights") +
        (lightSum ? ", light sum" : "") +
        (shadowed ? std::string(shadows->filter == ShadowFilter::Soft ? ", soft " : ", hard ") +
                        shadowStorageName(shadows->storage) + " shadows"
                  : "");
    const char* fragment = formula == GlslFormula::Full ? "full_light.frag" : "faithful_light.frag";
    return {std::string("lit ") + description, preludedShader(language, "lit_surface.vert", vertexDefines, description),
            preludedShader(language, fragment, defines, description)};
}

// Linked, added to the renderer, its samplers set and its uniforms located; false with
// failure set.
bool link(Renderer& renderer, ShaderLanguage language, const GlslVariant& v,
          const std::optional<GlslShadowLookup>& shadows, GlslProgram& out, std::string& failure) {
    const GlslProgramSource source = glslProgramSource(v, language, shadows);
    // A name the program does not use is bound harmlessly.
    std::unique_ptr<ShaderProgram> program =
        ShaderProgram::build(source.name, source.vertex, source.fragment, attributes, failure);
    if (!program) return false;
    const ShaderProgram& made = *program;
    out.variant = v;
    // Filled by position, so the names must follow the order of GlslUniforms' fields; all are
    // GLint, and a swapped pair would compile unnoticed. The locations are read here because
    // program is empty once moved to the renderer below.
    out.uniforms = {made.uniformLocation("viewProjection"), made.uniformLocation("lightPosition"),
                    made.uniformLocation("lightScale"), made.uniformLocation("lightColour"),
                    made.uniformLocation("eye"), made.uniformLocation("lightSumOnly"),
                    made.uniformLocation("shadowMapRadius"), made.uniformLocation("shadowFaceSize"),
                    made.uniformLocation("twoSided")};
    std::vector<std::pair<GLint, int>> samplers;
    for (const SamplerUnit& s : samplerUnits)
        if (const GLint location = made.uniformLocation(s.sampler); location >= 0) samplers.emplace_back(location, s.unit);
    out.index = renderer.addShaderProgram(std::move(program));
    // Bound through the renderer, so that its cache knows; the next apply unbinds it.
    renderer.requestShaderProgram(out.index);
    renderer.apply();
    // glUniform1i writes to the program in use, hence the apply before it. The values stay with
    // the program, so no draw has to set them again.
    for (const auto& [location, unit] : samplers) gl2.glUniform1i(location, unit);
    return true;
}

}  // namespace

std::vector<GlslVariant> glslVariants(std::span<const GlslFormula> formulas, std::span<const GlslFormula> translucent) {
    using Kind = GlslVariant::Kind;
    // Formulas {Full} with translucent {Dot3} give nine: four lit, the light sum, colour, black,
    // then Dot3 with one and with four lights. With Dot3 among formulas, its two translucent
    // entries are found already listed and left out.
    std::vector<GlslVariant> variants;
    for (const GlslFormula formula : formulas) {
        for (int lights = 1; lights <= GlslLightsPerDraw; ++lights) variants.push_back({Kind::Lit, formula, lights});
        if (formula == GlslFormula::Full) variants.push_back({Kind::LightSum, formula, GlslLightsPerDraw});
    }
    // Equality covers every field, so the Dot3 and 0, though they select nothing here, must be
    // what colour() and black() ask for.
    variants.push_back({Kind::Colour, GlslFormula::Dot3, 0});
    variants.push_back({Kind::Black, GlslFormula::Dot3, 0});
    for (const GlslFormula formula : translucent)
        for (const int lights : {1, GlslLightsPerDraw}) {
            const GlslVariant pass{Kind::Lit, formula, lights};
            if (std::find(variants.begin(), variants.end(), pass) == variants.end()) variants.push_back(pass);
        }
    return variants;
}

GlslProgramSource glslProgramSource(const GlslVariant& v, ShaderLanguage language,
                                    const std::optional<GlslShadowLookup>& shadows) {
    switch (v.kind) {
    case GlslVariant::Kind::Lit: return litSource(language, v.formula, v.lights, false, shadows);
    case GlslVariant::Kind::LightSum: return litSource(language, v.formula, v.lights, true, shadows);
    case GlslVariant::Kind::Colour:
        return {"colour map", preludedShader(language, "plain_surface.vert", "", ""),
                preludedShader(language, "colour_map.frag", "", "")};
    case GlslVariant::Kind::Black: break;
    }
    return {"black", preludedShader(language, "plain_surface.vert", "", ""), preludedShader(language, "black.frag", "", "")};
}

std::unique_ptr<GlslProgramTable> GlslProgramTable::build(Renderer& renderer, ShaderLanguage language,
                                                          std::span<const GlslFormula> formulas,
                                                          std::span<const GlslFormula> translucent, std::string& failure,
                                                          const std::optional<GlslShadowLookup>& shadows) {
    // The constructor is private, out of make_unique's reach.
    std::unique_ptr<GlslProgramTable> table(new GlslProgramTable);
    table->formulas_.assign(formulas.begin(), formulas.end());
    table->shadows_ = shadows;
    for (const GlslVariant& v : glslVariants(formulas, translucent)) {
        GlslProgram program;
        if (!link(renderer, language, v, shadows, program, failure)) return nullptr;
        table->programs_.push_back(program);
    }
    return table;
}

// Knows only the list passed as formulas: a table built from {Full} with translucent {Dot3}
// answers false for Dot3, though lit finds its one-light program.
bool GlslProgramTable::holds(GlslFormula formula) const {
    return std::find(formulas_.begin(), formulas_.end(), formula) != formulas_.end();
}

// The reference points into programs_, which does not grow after build, so it holds as long as the
// table does.
const GlslProgram& GlslProgramTable::of(const GlslVariant& v) const {
    const auto found = std::find_if(programs_.begin(), programs_.end(), [&v](const GlslProgram& p) { return p.variant == v; });
    // Every table holds its black program; a formula it does not hold is not asked for.
    return found != programs_.end() ? *found : programs_.back();
}

// A formula present for translucent polygons alone has programs for 1 and 4 lights, not for 2 or
// 3.
const GlslProgram& GlslProgramTable::lit(GlslFormula formula, int lights) const {
    return of({GlslVariant::Kind::Lit, formula, lights});
}

// lightSum(Dot3) is the same program as lit(Dot3, 4); the uniform lightSumOnly tells it to leave
// the sum.
const GlslProgram& GlslProgramTable::lightSum(GlslFormula formula) const {
    const GlslVariant::Kind kind = formula == GlslFormula::Full ? GlslVariant::Kind::LightSum : GlslVariant::Kind::Lit;
    return of({kind, formula, GlslLightsPerDraw});
}

const GlslProgram& GlslProgramTable::colour() const { return of({GlslVariant::Kind::Colour, GlslFormula::Dot3, 0}); }

const GlslProgram& GlslProgramTable::black() const { return of({GlslVariant::Kind::Black, GlslFormula::Dot3, 0}); }

