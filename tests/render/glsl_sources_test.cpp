// Every GLSL variant the two GLSL paths and their quads compile, in each language the
// renderer writes (#version 120 beside the fixed-function stages, 330 core, 300 es), through
// the reference front end (glslangValidator, Debian package glslang-tools) for the version it
// declares, so that a source only one driver's compiler takes is caught before another
// driver refuses it. The sources are those the paths' set-up hands to GL on a recording
// context of each kind, recorded, not a list kept beside it.

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "gfx/gl/gl_dialect.h"
#include "gfx/renderer.h"
#include "render/glsl/glsl_programs.h"
#include "render/lighting.h"
#include "render/material_textures.h"
#include "tests/support/generated_levels.h"
#include "tests/support/recording_gl.h"
#include "tests/support/test_paths.h"
#include "world/bsp_tree.h"
#include "world/polygon.h"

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

struct Context {
    const char* name;
    const char* glVersion;
    const char* glslVersion;
    GLint profileMask;
    const char* versionLine;
};

const Context contexts[] = {
    {"compatibility", "2.1 Mesa 7.0.4", "1.20", 0, "#version 120\n"},
    {"core", "3.3 (Core Profile) Mesa 22.3.6", "3.30", GL_CONTEXT_CORE_PROFILE_BIT, "#version 330 core\n"},
    {"ES", "OpenGL ES 3.0 Mesa 22.3.6", "OpenGL ES GLSL ES 3.00", 0, "#version 300 es\n"},
};

// A level of a lit translucent pane of each faithful formula and an opaque wall, so that
// every kind of variant is made.
BspTree panesAndAWall() {
    std::vector<Polygon> polygons;
    generated_levels::addRect(polygons, {-100, -50, -300}, {100, 50, -300}, Vec3(0, 0, 1));
    generated_levels::addRect(polygons, {-100, -50, -200}, {0, 50, -200}, Vec3(0, 0, 1));
    polygons.back().flags = PolyTranslucent;
    generated_levels::addRect(polygons, {0, -50, -150}, {100, 50, -150}, Vec3(0, 0, 1));
    polygons.back().flags = PolyTranslucent | PolySpecular;
    BspTree tree;
    tree.build(std::move(polygons));
    return tree;
}

// What both GLSL paths compile when they are set up on a driver of the context's kind that
// takes everything.
std::vector<RecordingGl::ShaderText> compiledByTheGlslPaths(const Context& context) {
    RecordingGl recording(
        "GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_texture_env_dot3 GL_ARB_texture_env_crossbar "
        "GL_EXT_texture3D GL_ARB_texture_cube_map GL_ATI_fragment_shader");
    recording.answerVersions(context.glVersion, context.glslVersion);
    recording.answerInteger(GL_CONTEXT_PROFILE_MASK, context.profileMask);
    recording.answerInteger(GL_MAX_TEXTURE_IMAGE_UNITS, 16);
    EXPECT_TRUE(loadGlCore(RecordingGl::lookup));
    const Gl2Load glsl = loadGl2Core(RecordingGl::lookup);
    EXPECT_TRUE(glsl.loaded) << glsl.reason;
    Renderer renderer;
    const BspTree level = panesAndAWall();
    const MaterialTextures noMaterials;
    Lighting lighting(renderer, askLightingDriver(renderer, glsl));
    lighting.setLevel(level, noMaterials);
    lighting.setUpEvery();
    EXPECT_TRUE(lighting.support(LightingPath::Glsl).usable) << lighting.support(LightingPath::Glsl).reason;
    EXPECT_TRUE(lighting.support(LightingPath::GlslFull).usable) << lighting.support(LightingPath::GlslFull).reason;
    return recording.compiledShaders();
}

TEST(GlslSources, EveryVariantPassesTheReferenceCompilerInEveryLanguage) {
    ASSERT_EQ(testing_paths::runCommand("command -v glslangValidator >/dev/null"), 0)
        << "glslangValidator is missing: install the Debian package glslang-tools";
    const std::string dir = testing_paths::makeTempDir();
    for (const Context& context : contexts) {
        SCOPED_TRACE(context.name);
        std::set<std::string> seen;
        int checked = 0;
        bool translucent = false, quads = false, layers = false;
        for (const RecordingGl::ShaderText& shader : compiledByTheGlslPaths(context)) {
            ASSERT_TRUE(shader.stage == GL_VERTEX_SHADER || shader.stage == GL_FRAGMENT_SHADER) << shader.stage;
            if (!seen.insert(shader.source).second) continue;
            const std::string file = std::string(context.name) + std::to_string(checked++) +
                                     (shader.stage == GL_VERTEX_SHADER ? ".vert" : ".frag");
            SCOPED_TRACE(file + ":\n" + shader.source);
            EXPECT_EQ(shader.source.rfind(context.versionLine, 0), 0u);
            // The full path's table holds the faithful program its translucent panes take.
            translucent = translucent || (shader.source.find("uniform bool lightSumOnly") != std::string::npos &&
                                          shader.source.find("#define FULL") == std::string::npos);
            quads = quads || shader.source.find("quadTexture") != std::string::npos;
            layers = layers || shader.source.find("#define CUBE_FACES_AS_LAYERS") != std::string::npos;
            const Verdict verdict = validate(dir, file, shader.source);
            EXPECT_EQ(verdict.status, 0) << verdict.output;
        }
        // Each formula's vertex and fragment shader per light count, the full formula's light
        // sum, the plain ones, the quads'.
        EXPECT_GT(checked, 25);
        EXPECT_TRUE(translucent);
        EXPECT_TRUE(quads);
        // Only ES samples the normaliser's faces as layers.
        EXPECT_EQ(layers, std::string(context.name) == "ES");
    }
    std::filesystem::remove_all(dir);
}

// The full formula's programs with shadows, in each language and each form and filter it can
// compare (those the set-up links when its shadows are asked for, with a driver that has
// framebuffer objects): the stored distances by hand in 1.20, the shadow sampler in 330 core
// and 300 es.
TEST(GlslSources, EveryShadowVariantPassesTheReferenceCompiler) {
    RecordingGl recording("GL_ARB_multitexture");
    recording.answerVersions("2.1 Mesa 7.0.4", "1.20");
    ASSERT_TRUE(loadGl2Core(RecordingGl::lookup).loaded);
    Renderer renderer;
    int expected = 0;
    for (const ShaderLanguage language : {ShaderLanguage::Glsl120, ShaderLanguage::Glsl330Core, ShaderLanguage::Glsl300Es}) {
        expected += 4;  // a vertex shader a light count, the same in every form
        for (const ShadowCubeStorage storage :
             {ShadowCubeStorage::DistanceR16, ShadowCubeStorage::DistanceRgba8, ShadowCubeStorage::Depth16}) {
            if (!shadowFormFits(language, storage)) continue;
            for (const ShadowFilter filter : {ShadowFilter::Hard, ShadowFilter::Soft}) {
                std::string failure;
                EXPECT_TRUE(GlslProgramTable::build(renderer, language, std::vector{GlslFormula::Full}, {}, failure,
                                                    GlslShadowLookup{storage, filter}))
                    << failure;
                expected += 5;  // a fragment shader a light count and the light sum
            }
        }
    }
    const std::string dir = testing_paths::makeTempDir();
    std::set<std::string> seen;
    int checked = 0;
    bool sampled = false;
    for (const RecordingGl::ShaderText& shader : recording.compiledShaders()) {
        if (shader.source.find("#define SHADOWS\n") == std::string::npos || !seen.insert(shader.source).second)
            continue;
        sampled = sampled || shader.source.find("samplerCubeShadow") != std::string::npos;
        const std::string file = "shadowed" + std::to_string(checked++) + (shader.stage == GL_VERTEX_SHADER ? ".vert" : ".frag");
        SCOPED_TRACE(file + ":\n" + shader.source);
        const Verdict verdict = validate(dir, file, shader.source);
        EXPECT_EQ(verdict.status, 0) << verdict.output;
    }
    EXPECT_EQ(checked, expected);
    EXPECT_TRUE(sampled) << "the depth form's lookups compare in the sampler";
    std::filesystem::remove_all(dir);
}

// The check catches what it is there for: a call 1.20 does not have, a sampler ES gives no
// precision unasked.
TEST(GlslSources, TheReferenceCompilerRefusesWhatALanguageLacks) {
    const std::string dir = testing_paths::makeTempDir();
    const Verdict newer = validate(dir, "newer.frag",
                                   "#version 120\nuniform sampler2D map;\n"
                                   "void main() { gl_FragColor = texture(map, vec2(0.5)); }\n");
    EXPECT_NE(newer.status, 0) << newer.output;
    const Verdict imprecise = validate(dir, "imprecise.frag",
                                       "#version 300 es\nprecision highp float;\nuniform sampler3D volume;\n"
                                       "out vec4 colour;\nvoid main() { colour = texture(volume, vec3(0.5)); }\n");
    EXPECT_NE(imprecise.status, 0) << imprecise.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
