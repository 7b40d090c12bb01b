// Every shadow shader variant through the reference GLSL front end (glslangValidator) for
// the language it declares: the casters of each form, and the lookups of each form and
// filter called from a receiver; and the pairs of language and form that cannot go together.

#include "render/shadow_shaders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/renderer.h"
#include "render/shadow_caster_pass.h"
#include "tests/render/shadow_receiver.h"
#include "tests/support/test_paths.h"

namespace {

// Builds shader sources for combinations of language, storage and filter, writes each to a file in
// a temporary directory and judges it by the exit status of glslangValidator. The loops over these
// two tables ask shadowFormFits which pairs to build, and a fixed total at the end of each loop
// test catches a pair that was wrongly skipped or let in. No shader is drawn with, so no GL
// context is made.
constexpr ShaderLanguage Languages[] = {ShaderLanguage::Glsl120, ShaderLanguage::Glsl330Core,
                                              ShaderLanguage::Glsl300Es};
constexpr ShadowCubeStorage Storages[] = {ShadowCubeStorage::DistanceR16, ShadowCubeStorage::DistanceRgba8,
                                          ShadowCubeStorage::Depth16};

struct Verdict {
    int status = -1;
    std::string output;
};

// The path's extension matters: glslangValidator takes the shader stage from it, .vert or .frag.
Verdict validate(const std::string& path, const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the validator reads it.
    std::ofstream(path) << text;
    Verdict verdict;
    // The redirection puts error output into the same text, so a failed expectation can print all
    // the validator said.
    verdict.status = testing_paths::runCommand("glslangValidator '" + path + "' 2>&1", &verdict.output);
    return verdict;
}

TEST(ShadowShaders, EveryVariantPassesTheReferenceCompiler) {
    ASSERT_EQ(testing_paths::runCommand("command -v glslangValidator >/dev/null"), 0)
        << "glslangValidator is missing: install the Debian package glslang-tools";
    const std::string dir = testing_paths::makeTempDir();
    int checked = 0;
    // The counter both names the files (variant0.vert, variant1.vert and so on) and gives the
    // total compared at the end. A refused shader is recorded with its source and the loop goes on
    // to the next.
    auto check = [&](const std::string& name, const std::string& text, const char* extension) {
        SCOPED_TRACE(name);
        const Verdict verdict = validate(dir + "/variant" + std::to_string(checked++) + extension, text);
        EXPECT_EQ(verdict.status, 0) << verdict.output << "\n" << text;
    };
    for (const ShaderLanguage language : Languages) {
        const ShaderSource vertex = shadowCasterVertexSource(language);
        // Searching backwards from position 0 can match only at the very start, so this holds the
        // version line to be first, as GLSL demands.
        EXPECT_EQ(vertex.text.rfind(std::string(shaderLanguageName(language)) + "\n", 0), 0u);
        check(vertex.name, vertex.text, ".vert");
        check("receiver vertex", shadow_receiver::vertexSource(language), ".vert");
        for (const ShadowCubeStorage storage : Storages) {
            // Seven of the nine pairs pass: two for 1.20, three for 3.30 core and two for ES 3.00.
            // The totals of both loop tests rest on that.
            if (!shadowFormFits(language, storage)) continue;
            const ShaderSource fragment = shadowCasterFragmentSource(language, storage);
            check(fragment.name, fragment.text, ".frag");
            for (const ShadowFilter filter : {ShadowFilter::Hard, ShadowFilter::Soft})
                check(std::string(shadowStorageName(storage)) + (filter == ShadowFilter::Soft ? " soft" : " hard"),
                      shadow_receiver::fragmentSource(language, storage, filter), ".frag");
        }
    }
    // Three caster vertex shaders and receivers; casters and two lookups for each of the seven
    // pairs that fit.
    EXPECT_EQ(checked, 3 * 2 + 7 * 3);
    // A failed EXPECT does not leave the test, so the directory is removed even when variants were
    // refused.
    std::filesystem::remove_all(dir);
}

// The lookup functions follow another shader's prelude: they bring the words they use and
// nothing that prelude gives (a version line, an output, the language's input word).
TEST(ShadowShaders, TheLookupFunctionsFollowAnyPreludeOfTheirLanguage) {
    const std::string dir = testing_paths::makeTempDir();
    int checked = 0;
    for (const ShaderLanguage language : Languages) {
        // ES 3.00 gives floats no default precision in fragment shaders, so its prelude must set
        // one; 1.20 declares no output because it writes gl_FragColor.
        const std::string prelude = language == ShaderLanguage::Glsl120 ? "#version 120\n"
                                    : language == ShaderLanguage::Glsl330Core
                                        ? "#version 330 core\nout vec4 colour;\n"
                                        : "#version 300 es\nprecision mediump float;\nout vec4 colour;\n";
        const std::string output = language == ShaderLanguage::Glsl120 ? "gl_FragColor" : "colour";
        for (const ShadowCubeStorage storage : Storages) {
            if (!shadowFormFits(language, storage)) continue;
            for (const ShadowFilter filter : {ShadowFilter::Hard, ShadowFilter::Soft}) {
                const std::string functions = shadowLookupFunctions(language, storage, filter);
                // A second version line in the middle of a shader is an error, so the functions
                // may not bring one.
                EXPECT_EQ(functions.find("#version"), std::string::npos);
                EXPECT_EQ(functions.find("FRAGMENT_COLOUR"), std::string::npos);
                // The arguments follow the receiver's order: sampler, vector from the light, plane
                // normal, twoSided, map radius, face size. The shader is only compiled, so the
                // numbers need the right types and nothing more.
                const std::string text = prelude + functions + "uniform SHADOW_SAMPLER map;\nvoid main() { " + output +
                                         " = vec4(shadowLight(map, vec3(1.0, 2.0, 3.0), vec3(0.0, 1.0, 0.0), 0.0, "
                                         "100.0, 256.0)); }\n";
                const Verdict verdict = validate(dir + "/after" + std::to_string(checked++) + ".frag", text);
                EXPECT_EQ(verdict.status, 0) << verdict.output << "\n" << text;
            }
        }
    }
    // Two filters for each of the seven pairs, 14 files in all.
    EXPECT_EQ(checked, 7 * 2);
    std::filesystem::remove_all(dir);
}

TEST(ShadowShaders, TheFormsEachLanguageCanUse) {
    using L = ShaderLanguage;
    using S = ShadowCubeStorage;
    EXPECT_TRUE(shadowFormFits(L::Glsl120, S::DistanceR16));
    EXPECT_TRUE(shadowFormFits(L::Glsl120, S::DistanceRgba8));
    EXPECT_FALSE(shadowFormFits(L::Glsl120, S::Depth16)) << "1.20 has no shadow cube sampler";
    EXPECT_TRUE(shadowFormFits(L::Glsl330Core, S::Depth16));
    EXPECT_TRUE(shadowFormFits(L::Glsl330Core, S::DistanceR16));
    EXPECT_TRUE(shadowFormFits(L::Glsl300Es, S::Depth16));
    EXPECT_TRUE(shadowFormFits(L::Glsl300Es, S::DistanceRgba8));
    EXPECT_FALSE(shadowFormFits(L::Glsl300Es, S::DistanceR16)) << "ES 3.0 has no GL_R16";
    // A pass is refused before any GL call.
    std::string failure;
    Renderer renderer;
    EXPECT_FALSE(ShadowCasterPass::build(renderer, L::Glsl120, S::Depth16, failure));
    EXPECT_EQ(failure, "shaders of #version 120 cannot use depth 16 shadow cubes");
}

// The check catches what it is there for: the depth form's sampler in 1.20.
TEST(ShadowShaders, TheReferenceCompilerRefusesADepthLookupIn120) {
    // The source is made without asking shadowFormFits, which refuses this pair, so the verdict
    // here is the validator's own.
    const std::string dir = testing_paths::makeTempDir();
    const std::string text =
        shadowLookupFragmentStart(ShaderLanguage::Glsl120, ShadowCubeStorage::Depth16, ShadowFilter::Hard) +
        "uniform SHADOW_SAMPLER m;\nvoid main() { gl_FragColor = vec4(shadowTap(m, vec3(1.0), 0.5)); }\n";
    const Verdict verdict = validate(dir + "/depth120.frag", text);
    EXPECT_NE(verdict.status, 0) << verdict.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
