// Every GLSL variant the two GLSL paths compile, through the reference front end
// (glslangValidator, Debian package glslang-tools) for the version it declares, so that a
// source only one driver's compiler takes is caught before another driver refuses it. The
// sources are those the paths' set-up hands to GL, recorded, not a list kept beside it.

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "gfx/renderer.h"
#include "render/glsl/glsl_programs.h"
#include "render/lighting.h"
#include "render/material_textures.h"
#include "tests/support/recording_gl.h"
#include "world/bsp_tree.h"
#include "tests/support/test_paths.h"

namespace {

// The validator's verdict and what it said; the stage comes from the file's extension.
struct Verdict {
    int status = -1;
    std::string output;
};

Verdict validate(const std::string& dir, const std::string& file, const std::string& text) {
    const std::string path = dir + "/" + file;
    std::ofstream(path) << text;
    Verdict verdict;
    verdict.status = testing_paths::runCommand("glslangValidator '" + path + "' 2>&1", &verdict.output);
    return verdict;
}

// What both GLSL paths compile when they are set up on a GL 2.1 driver that takes everything.
std::vector<RecordingGl::ShaderText> compiledByTheGlslPaths() {
    RecordingGl recording(
        "GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_texture_env_dot3 GL_ARB_texture_env_crossbar "
        "GL_EXT_texture3D GL_ARB_texture_cube_map GL_ATI_fragment_shader");
    recording.answerVersions("2.1 Mesa 7.0.4", "1.20");
    const Gl2Load glsl = loadGl2Core(RecordingGl::lookup);
    Renderer renderer;
    const BspTree noLevel;
    const MaterialTextures noMaterials;
    Lighting lighting(renderer, askLightingDriver(renderer, glsl));
    lighting.setLevel(noLevel, noMaterials);
    lighting.setUpEvery();
    EXPECT_TRUE(lighting.support(LightingPath::Glsl).usable);
    EXPECT_TRUE(lighting.support(LightingPath::GlslFull).usable);
    return recording.compiledShaders();
}

TEST(GlslSources, EveryVariantPassesTheReferenceCompiler) {
    ASSERT_EQ(testing_paths::runCommand("command -v glslangValidator >/dev/null"), 0)
        << "glslangValidator is missing: install the Debian package glslang-tools";
    const std::string dir = testing_paths::makeTempDir();
    std::set<std::string> seen;
    int checked = 0;
    for (const RecordingGl::ShaderText& shader : compiledByTheGlslPaths()) {
        ASSERT_TRUE(shader.stage == GL_VERTEX_SHADER || shader.stage == GL_FRAGMENT_SHADER) << shader.stage;
        if (!seen.insert(shader.source).second) continue;
        const std::string file = "variant" + std::to_string(checked++) + (shader.stage == GL_VERTEX_SHADER ? ".vert" : ".frag");
        SCOPED_TRACE(file + ":\n" + shader.source);
        EXPECT_EQ(shader.source.rfind("#version 120\n", 0), 0u);
        const Verdict verdict = validate(dir, file, shader.source);
        EXPECT_EQ(verdict.status, 0) << verdict.output;
    }
    // Each formula's vertex and fragment shader per light count, the light sums, the plain ones.
    EXPECT_GT(checked, 20);
    std::filesystem::remove_all(dir);
}

// The full formula's programs with shadows, in each form and filter #version 120 has (those the
// set-up links when its shadows are asked for, with a driver that has framebuffer objects).
TEST(GlslSources, EveryShadowVariantPassesTheReferenceCompiler) {
    RecordingGl recording("GL_ARB_multitexture");
    recording.answerVersions("2.1 Mesa 7.0.4", "1.20");
    ASSERT_TRUE(loadGl2Core(RecordingGl::lookup).loaded);
    Renderer renderer;
    for (const ShadowCubeStorage storage : {ShadowCubeStorage::DistanceR16, ShadowCubeStorage::DistanceRgba8})
        for (const ShadowFilter filter : {ShadowFilter::Hard, ShadowFilter::Soft}) {
            std::string failure;
            EXPECT_TRUE(GlslProgramTable::build(renderer, std::vector{GlslFormula::Full}, failure,
                                                GlslShadowLookup{ShadowShaderLanguage::Glsl120, storage, filter}))
                << failure;
        }
    const std::string dir = testing_paths::makeTempDir();
    std::set<std::string> seen;
    int checked = 0;
    for (const RecordingGl::ShaderText& shader : recording.compiledShaders()) {
        if (shader.source.find("#define SHADOWS\n") == std::string::npos || !seen.insert(shader.source).second)
            continue;
        const std::string file = "shadowed" + std::to_string(checked++) + (shader.stage == GL_VERTEX_SHADER ? ".vert" : ".frag");
        SCOPED_TRACE(file + ":\n" + shader.source);
        const Verdict verdict = validate(dir, file, shader.source);
        EXPECT_EQ(verdict.status, 0) << verdict.output;
    }
    // Four vertex shaders a light count, the same in every form; a fragment shader a light count and
    // the light sum in each of the four forms and filters.
    EXPECT_EQ(checked, 4 + 4 * 5);
    std::filesystem::remove_all(dir);
}

// The check catches what it is there for: a call 1.20 does not have.
TEST(GlslSources, TheReferenceCompilerRefusesWhatVersion120Lacks) {
    const std::string dir = testing_paths::makeTempDir();
    const Verdict newer = validate(dir, "newer.frag",
                                   "#version 120\nuniform sampler2D map;\n"
                                   "void main() { gl_FragColor = texture(map, vec2(0.5)); }\n");
    EXPECT_NE(newer.status, 0) << newer.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
