#pragma once
// The programs of the two GLSL lighting paths. Each variant is listed once (glslVariants),
// and its source (an embedded file of render/glsl/shaders/ after the prelude of a shading
// language, shader_prelude.h, and defines) and its place in a program table both come from
// that list. The language is the context's (gl_dialect.h): #version 120 beside the
// fixed-function stages, 330 core, 300 es.

#include <GL/gl.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/gl/gl_dialect.h"
#include "gfx/shader_program.h"
#include "render/shadow_shaders.h"

class Renderer;

// The most lights one lit draw adds; a polygon reached by more takes further draws.
inline constexpr int GlslLightsPerDraw = 4;

enum class GlslFormula {
    Dot3,      // the texture-environment pass's formula
    Specular,  // the fragment program's
    Full,      // diffuse and specular computed directly
};

// What one program draws.
struct GlslVariant {
    enum class Kind {
        // Lights (1 to GlslLightsPerDraw) of formula, times 2 x the colour map. A faithful
        // formula's programs can leave the sum alone instead (their uniform lightSumOnly),
        // with the alpha of the combiner paths' pass over a translucent polygon, for a later
        // pass: the one of GlslLightsPerDraw lights is its light sum's, the one of a light
        // draws a translucent polygon's first light pass.
        Lit,
        LightSum,  // the full formula's GlslLightsPerDraw lights, the sum left for a later pass
        Colour,    // the colour map as it is (unlit polygons, and the pass after a light sum)
        Black,     // polygons no light reaches
    };
    Kind kind = Kind::Black;
    GlslFormula formula = GlslFormula::Dot3;  // Lit and LightSum
    int lights = 0;                           // Lit and LightSum
    friend bool operator==(const GlslVariant&, const GlslVariant&) = default;
};

// Every variant a path of these formulas draws with, each once: per formula a lit one per
// light count (and for the full formula its light sum; a sum of fewer lights is padded with
// black ones, which add exactly nothing), then the colour and the black ones, then the
// one-light and four-light programs of each formula of translucent the others lack (the
// faithful ones: the translucent polygons of either path take the combiner paths' passes, a
// light a draw).
std::vector<GlslVariant> glslVariants(std::span<const GlslFormula> formulas,
                                      std::span<const GlslFormula> translucent = {});

// Generic attribute locations.
inline constexpr GLuint PositionAttribute = 0;
inline constexpr GLuint ColourCoordinatesAttribute = 1;
inline constexpr GLuint FrameUAttribute = 2;
inline constexpr GLuint FrameVAttribute = 3;
inline constexpr GLuint FrameNormalAttribute = 4;

// The units the samplers read.
inline constexpr int LightVolumeUnit = 0, NormalMapUnit = 1, HalfAngleUnit = 2, ColourMapUnit = 3;
inline constexpr int GlslTextureUnits = 4;
// With shadows, the full formula's lit programs read a shadow cube per light slot from these
// units on.
inline constexpr int FirstShadowMapUnit = GlslTextureUnits;
inline constexpr int GlslShadowTextureUnits = FirstShadowMapUnit + GlslLightsPerDraw;

// How the full formula's lit programs look their lights' shadows up (shadow_shaders.h), in the
// language the programs are written in: from maps of one form, hard or soft.
struct GlslShadowLookup {
    ShadowCubeStorage storage = ShadowCubeStorage::DistanceR16;
    ShadowFilter filter = ShadowFilter::Soft;
};

struct GlslProgramSource {
    std::string name;  // "lit specular, 3 lights"
    ShaderSource vertex, fragment;
};
// With shadows, the full formula's lit and light-sum programs multiply each light by its
// shadow; the others are as without.
GlslProgramSource glslProgramSource(const GlslVariant& variant, ShaderLanguage language,
                                    const std::optional<GlslShadowLookup>& shadows = {});

// The uniforms a draw sets, located when the program is linked; -1 where the program has
// none of that name (GL ignores -1).
struct GlslUniforms {
    GLint viewProjection = -1;
    GLint lightPosition = -1;  // vec3 per light
    GLint lightScale = -1;     // float per light
    GLint lightColour = -1;    // vec3 per light
    GLint eye = -1;
    GLint lightSumOnly = -1;     // bool; the faithful formulas' programs
    GLint shadowMapRadius = -1;  // float per light: the radius its map was drawn at
    GLint shadowFaceSize = -1;
    GLint twoSided = -1;         // 1 for a two-sided polygon, else 0
};

struct GlslProgram {
    GlslVariant variant;
    int index = -1;  // the renderer's shader program
    GlslUniforms uniforms;
};

// The programs of a set of formulas, each variant's linked, its samplers set to their units
// and its uniforms located. Made whole or not at all.
class GlslProgramTable {
public:
    // Null at the first failure, with failure the whole report (the shader's name, the
    // driver's log, the numbered source lines the log names); the programs linked before it
    // stay the renderer's, unused.
    static std::unique_ptr<GlslProgramTable> build(Renderer& renderer, ShaderLanguage language,
                                                   std::span<const GlslFormula> formulas,
                                                   std::span<const GlslFormula> translucent, std::string& failure,
                                                   const std::optional<GlslShadowLookup>& shadows = {});

    bool holds(GlslFormula formula) const;
    // Whether its full-formula programs look shadows up.
    bool looksUpShadows() const { return shadows_.has_value(); }
    // Of a formula the table holds: the program of 1 to GlslLightsPerDraw lights, and the
    // light sum's (for a faithful formula its program of GlslLightsPerDraw lights, also of a
    // formula the table holds only for translucent polygons).
    const GlslProgram& lit(GlslFormula formula, int lights) const;
    const GlslProgram& lightSum(GlslFormula formula) const;
    const GlslProgram& colour() const;
    const GlslProgram& black() const;
    // In glslVariants' order.
    std::span<const GlslProgram> programs() const { return programs_; }

private:
    GlslProgramTable() = default;
    const GlslProgram& of(const GlslVariant& variant) const;
    std::vector<GlslFormula> formulas_;
    std::optional<GlslShadowLookup> shadows_;
    std::vector<GlslProgram> programs_;
};
