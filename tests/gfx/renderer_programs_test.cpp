// The renderer for GLSL programs, against the recording GL: with a program the units' textures
// are bound and nothing of the fixed-function stages is sent (texture targets, environments),
// so a GLSL frame needs none of them; on a core context, where those stages do not exist, a
// vertex array object stays bound, the units are the fragment stage's and GL 2.0's unit switch
// is taken.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_dialect.h"
#include "gfx/renderer.h"
#include "gfx/shader_program.h"
#include "image/image.h"
#include "tests/support/recording_gl.h"

namespace {

using Calls = std::vector<GlCall>;

Image texels(uint32_t side) {
    Image image;
    EXPECT_TRUE(image.pixels.allocate(size_t(side) * side * 3, true));
    image.describeSingleLevel(side, side, 3);
    return image;
}

std::unique_ptr<ShaderProgram> program() {
    std::string failure;
    const ShaderSource vertex{"v", "void main() {}"}, fragment{"f", "void main() {}"};
    return ShaderProgram::build("p", vertex, fragment, {}, failure);
}

bool fixedFunctionCall(const GlCall& call) {
    const bool target = (call.name == "glEnable" || call.name == "glDisable") &&
                        (call.args[0] == GL_TEXTURE_2D || call.args[0] == GL_TEXTURE_3D ||
                         call.args[0] == GL_TEXTURE_CUBE_MAP || call.args[0] == GL_TEXTURE_2D_ARRAY);
    return target || call.name == "glTexEnvi" || call.name.rfind("glColor", 0) == 0 || call.name == "glMatrixMode";
}

class RendererForPrograms : public testing::Test {
protected:
    // A compatibility context (2.1) or a core one (4.5).
    void load(bool core) {
        recording.answerVersions(core ? "4.5 (Core Profile) Mesa 22.3.6" : "2.1 Mesa 7.0.4", core ? "4.50" : "1.20");
        recording.answerInteger(GL_CONTEXT_PROFILE_MASK, core ? GL_CONTEXT_CORE_PROFILE_BIT : 0);
        recording.answerInteger(GL_MAX_TEXTURE_IMAGE_UNITS, 16);
        ASSERT_TRUE(loadGlCore(RecordingGl::lookup));
        ASSERT_TRUE(loadGl2Core(RecordingGl::lookup).loaded);
    }
    RecordingGl recording{"GL_ARB_multitexture"};
};

TEST_F(RendererForPrograms, AProgramsTexturesAreBoundWithNothingEnabled) {
    load(false);
    Renderer renderer;
    const int a = renderer.addImageTexture(texels(4)), b = renderer.addImageTexture(texels(4));
    renderer.uploadAll();
    const int shader = renderer.addShaderProgram(program());
    ASSERT_GE(shader, 0);
    recording.clear();
    renderer.requestTextures(a, b);
    renderer.requestModes(Replace, Replace);
    renderer.requestShaderProgram(shader);
    renderer.apply();
    for (const GlCall& call : recording.calls()) EXPECT_FALSE(fixedFunctionCall(call)) << call;
    EXPECT_EQ(recording.count("glBindTexture"), 2u);
    // The same again sends nothing.
    recording.clear();
    renderer.requestTextures(a, b);
    renderer.requestShaderProgram(shader);
    renderer.apply();
    EXPECT_EQ(recording.count("glBindTexture"), 0u);
    EXPECT_EQ(recording.count("glActiveTextureARB"), 0u);
    // A fixed-function draw after it enables its target and finds the texture still bound.
    recording.clear();
    renderer.requestTextures(a);
    renderer.apply();
    EXPECT_EQ(recording.named("glEnable"), Calls{glCall("glEnable", GL_TEXTURE_2D)});
    EXPECT_EQ(recording.count("glBindTexture"), 0u);
    EXPECT_EQ(renderer.boundTexture(0), a);
    // And a program after that rebinds what the fixed-function draw's unit keeps enabled.
    recording.clear();
    renderer.requestTextures(b);
    renderer.requestShaderProgram(shader);
    renderer.apply();
    EXPECT_EQ(recording.count("glEnable") + recording.count("glDisable"), 0u);
    EXPECT_EQ(recording.count("glBindTexture"), 1u);
    EXPECT_EQ(renderer.boundTexture(0), b) << "the enabled 2D target now holds b";
}

TEST_F(RendererForPrograms, OnACoreContextNothingIsEnabledAndAVertexArrayStaysBound) {
    load(true);
    recording.clear();
    {
        Renderer renderer;
        EXPECT_EQ(renderer.unitCount(), 16);
        EXPECT_EQ(recording.count("glGenVertexArrays"), 1u);
        EXPECT_EQ(recording.named("glBindVertexArray"), Calls{glCall("glBindVertexArray", 1)});
        const int a = renderer.addImageTexture(texels(4));
        renderer.uploadAll();
        recording.clear();
        // Without a program as with one: bound, never enabled, on GL 2.0's unit switch.
        renderer.requestTextures(-1, a);
        renderer.apply();
        for (const GlCall& call : recording.calls()) EXPECT_FALSE(fixedFunctionCall(call)) << call;
        EXPECT_EQ(recording.named("glActiveTexture"), Calls{glCall("glActiveTexture", GL_TEXTURE1)});
        EXPECT_EQ(recording.count("glActiveTextureARB"), 0u);
        EXPECT_EQ(recording.count("glBindTexture"), 1u);
        recording.clear();
        renderer.apply();
        renderer.shutdown();
        for (const GlCall& call : recording.calls()) EXPECT_FALSE(fixedFunctionCall(call)) << call;
        recording.clear();
    }
    EXPECT_EQ(recording.count("glDeleteVertexArrays"), 1u);
}

}  // namespace
