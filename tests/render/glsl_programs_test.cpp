// The GLSL program tables on the recording GL: every variant of the formulas asked for
// linked once, each found under its own variant with its uniforms located at link, and a
// failure leaving no table.

#include "render/glsl/glsl_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "gfx/renderer.h"
#include "tests/support/recording_gl.h"

namespace {

using Kind = GlslVariant::Kind;

class GlslProgramTables : public testing::Test {
protected:
    void SetUp() override {
        recording.answerVersions("2.1 Mesa 7.0.4", "1.20");
        ASSERT_TRUE(loadGl2Core(RecordingGl::lookup).loaded);
        renderer = std::make_unique<Renderer>();
    }
    RecordingGl recording{"GL_ARB_multitexture"};
    std::unique_ptr<Renderer> renderer;
};

// A faithful formula's program of four lights is its light sum too (a uniform chooses); the
// full formula keeps a light sum of its own. A translucent formula the others lack adds its
// one-light and four-light programs alone.
TEST(GlslVariants, EachOnceFormulaByFormulaThenColourAndBlack) {
    const std::vector<GlslVariant> variants =
        glslVariants(std::vector{GlslFormula::Specular, GlslFormula::Full}, std::vector{GlslFormula::Dot3,
                                                                                       GlslFormula::Specular});
    const std::vector<GlslVariant> expected = {
        {Kind::Lit, GlslFormula::Specular, 1}, {Kind::Lit, GlslFormula::Specular, 2},
        {Kind::Lit, GlslFormula::Specular, 3}, {Kind::Lit, GlslFormula::Specular, 4},
        {Kind::Lit, GlslFormula::Full, 1},     {Kind::Lit, GlslFormula::Full, 2},
        {Kind::Lit, GlslFormula::Full, 3},     {Kind::Lit, GlslFormula::Full, 4},
        {Kind::LightSum, GlslFormula::Full, 4}, {Kind::Colour, GlslFormula::Dot3, 0},
        {Kind::Black, GlslFormula::Dot3, 0},   {Kind::Lit, GlslFormula::Dot3, 1},
        {Kind::Lit, GlslFormula::Dot3, 4}};
    EXPECT_EQ(variants, expected);
    // Each variant's sources are its own.
    std::set<std::string> fragments;
    for (const GlslVariant& v : variants) fragments.insert(glslProgramSource(v, ShaderLanguage::Glsl120).fragment.text);
    EXPECT_EQ(fragments.size(), variants.size());
}

TEST_F(GlslProgramTables, EveryVariantIsLinkedAndFoundUnderItsOwnName) {
    const std::vector<GlslFormula> formulas = {GlslFormula::Dot3, GlslFormula::Specular};
    std::string failure;
    const std::unique_ptr<GlslProgramTable> table = GlslProgramTable::build(*renderer, ShaderLanguage::Glsl120, formulas, {}, failure);
    ASSERT_TRUE(table) << failure;
    EXPECT_EQ(table->programs().size(), glslVariants(formulas).size());
    EXPECT_EQ(recording.count("glLinkProgram"), table->programs().size());
    EXPECT_TRUE(table->holds(GlslFormula::Dot3));
    EXPECT_FALSE(table->holds(GlslFormula::Full));
    std::set<int> indices;
    for (const GlslFormula formula : formulas) {
        for (int lights = 1; lights <= GlslLightsPerDraw; ++lights) {
            const GlslProgram& lit = table->lit(formula, lights);
            EXPECT_EQ(lit.variant, (GlslVariant{Kind::Lit, formula, lights}));
            indices.insert(lit.index);
        }
        // The faithful formulas' light sum is their program of four lights.
        EXPECT_EQ(table->lightSum(formula).index, table->lit(formula, GlslLightsPerDraw).index);
        EXPECT_GE(table->lightSum(formula).uniforms.lightSumOnly, 0);
    }
    EXPECT_EQ(table->colour().variant.kind, Kind::Colour);
    EXPECT_EQ(table->black().variant.kind, Kind::Black);
    indices.insert(table->colour().index);
    indices.insert(table->black().index);
    EXPECT_EQ(indices.size(), table->programs().size()) << "a program of its own each";
    for (const GlslProgram& program : table->programs()) {
        EXPECT_NE(renderer->shaderProgram(program.index), nullptr);
        // Located at link: the recording driver gives every name a location.
        EXPECT_GE(program.uniforms.viewProjection, 0);
        EXPECT_GE(program.uniforms.lightColour, 0);
    }
    // Each location asked once, at link: nine uniforms and eight samplers a program.
    EXPECT_EQ(recording.count("glGetUniformLocation"), table->programs().size() * (9 + 8));
}

// With shadows only the full formula's lit and light-sum programs change: they look each
// light slot's map up on a unit of its own. The faithful formulas, the colour and the black
// programs are as without.
TEST_F(GlslProgramTables, WithShadowsTheFullLitProgramsReadAMapPerLightSlot) {
    const std::vector<GlslFormula> formulas = {GlslFormula::Dot3, GlslFormula::Full};
    // Each language with the form its set-up takes: distances by hand in 1.20, the shadow sampler elsewhere.
    const struct {
        ShaderLanguage language;
        GlslShadowLookup lookup;
        const char* name;
        const char* versionLine;
        const char* formDefine;
    } cases[] = {
        {ShaderLanguage::Glsl120, {ShadowCubeStorage::DistanceRgba8, ShadowFilter::Soft}, "soft distance RGBA8 shadows",
         "#version 120\n", "#define SHADOW_PACKED\n"},
        {ShaderLanguage::Glsl330Core, {ShadowCubeStorage::Depth16, ShadowFilter::Hard}, "hard depth 16 shadows",
         "#version 330 core\n", "#define SHADOW_DEPTH\n"},
        {ShaderLanguage::Glsl300Es, {ShadowCubeStorage::Depth16, ShadowFilter::Soft}, "soft depth 16 shadows",
         "#version 300 es\n", "#define SHADOW_DEPTH\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.versionLine);
        std::string failure;
        const std::unique_ptr<GlslProgramTable> table =
            GlslProgramTable::build(*renderer, c.language, formulas, {}, failure, c.lookup);
        ASSERT_TRUE(table) << failure;
        EXPECT_TRUE(table->looksUpShadows());
        for (const GlslVariant& v : glslVariants(formulas, {})) {
            const GlslProgramSource with = glslProgramSource(v, c.language, c.lookup),
                                    without = glslProgramSource(v, c.language);
            const bool shadowed = v.formula == GlslFormula::Full && v.kind != Kind::Colour && v.kind != Kind::Black;
            SCOPED_TRACE(with.name);
            EXPECT_EQ(with.fragment.text != without.fragment.text, shadowed);
            EXPECT_EQ(with.vertex.text != without.vertex.text, shadowed);
            if (!shadowed) continue;
            EXPECT_NE(with.name.find(c.name), std::string::npos);
            for (const char* define : {"#define SHADOWS\n", c.formDefine})
                EXPECT_NE(with.fragment.text.find(define), std::string::npos) << define;
            EXPECT_EQ(with.fragment.text.find("#define SHADOW_SOFT\n") != std::string::npos,
                      c.lookup.filter == ShadowFilter::Soft);
            EXPECT_EQ(with.fragment.text.rfind(c.versionLine, 0), 0u) << "the programs' own prelude first";
        }
    }
    // The maps' samplers on units 4 to 7, set at link (the recording driver locates every name
    // in every program; a real one only in the five that have them).
    for (int slot = 0; slot < GlslLightsPerDraw; ++slot) {
        const GlCall sampler = glCall("glUniform1i", recording.uniformLocation("shadowMap" + std::to_string(slot)),
                                      FirstShadowMapUnit + slot);
        EXPECT_GE(std::count(recording.calls().begin(), recording.calls().end(), sampler), 5) << slot;
    }
}

TEST_F(GlslProgramTables, AFailedLinkLeavesNoTable) {
    recording.failLink(3, "error: too many varyings\n");
    std::string failure;
    EXPECT_FALSE(GlslProgramTable::build(*renderer, ShaderLanguage::Glsl120, std::vector{GlslFormula::Full}, {}, failure));
    EXPECT_NE(failure.find("program lit full, 3 lights"), std::string::npos) << failure;
    EXPECT_EQ(recording.count("glLinkProgram"), 3u) << "none after the failure";
}

// The full path's table for a level with translucent panes holds the faithful programs they
// take, and a light sum of its own.
TEST_F(GlslProgramTables, TheFullPathsTableHoldsTheTranslucentPanesLightSum) {
    std::string failure;
    const std::unique_ptr<GlslProgramTable> table = GlslProgramTable::build(
        *renderer, ShaderLanguage::Glsl120, std::vector{GlslFormula::Full}, std::vector{GlslFormula::Dot3}, failure);
    ASSERT_TRUE(table) << failure;
    EXPECT_EQ(table->lightSum(GlslFormula::Full).variant, (GlslVariant{Kind::LightSum, GlslFormula::Full, 4}));
    EXPECT_EQ(table->lit(GlslFormula::Dot3, 1).variant, (GlslVariant{Kind::Lit, GlslFormula::Dot3, 1}));
    EXPECT_NE(table->lit(GlslFormula::Dot3, 1).index, table->black().index);
    EXPECT_EQ(table->lightSum(GlslFormula::Dot3).variant, (GlslVariant{Kind::Lit, GlslFormula::Dot3, 4}));
}

}  // namespace
