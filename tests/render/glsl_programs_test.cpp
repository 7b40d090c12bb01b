// The GLSL program tables on the recording GL: every variant of the formulas asked for
// linked once, each found under its own variant with its uniforms located at link, and a
// failure leaving no table.

#include "render/glsl/glsl_programs.h"

#include <gtest/gtest.h>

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
    // Each location asked once, at link: six uniforms and four samplers a program.
    EXPECT_EQ(recording.count("glGetUniformLocation"), table->programs().size() * (6 + 4));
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
