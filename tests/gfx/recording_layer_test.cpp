// The recording GL itself: every row reaches a recorder, the answering calls answer, and
// the real table and registry come back afterwards.

#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

namespace {

// The inner scope matters: the recorder is destroyed at its closing brace, and the last check then
// sees whether the earlier table is back.
TEST(RecordingGl, EveryCoreRowAndEntryPointRecords) {
    // Copied by value, because the recorder replaces the contents of gl itself.
    const GlCore before = gl;
    {
        RecordingGl recording("GL_ARB_multitexture GL_NV_register_combiners");
// Core rows carry just a name and the ES and GL3 rows a type as well, so the typed macro drops the
// type and forwards to this one.
#define PPL_EXPECT_ROW(name) EXPECT_NE(gl.name, nullptr) << #name;
#define PPL_EXPECT_TYPED_ROW(type, name) PPL_EXPECT_ROW(name)
        PPL_GL_FUNCTIONS(PPL_EXPECT_ROW)
        PPL_GL_ES_FUNCTIONS(PPL_EXPECT_TYPED_ROW)
        PPL_GL3_FUNCTIONS(PPL_EXPECT_TYPED_ROW)
#undef PPL_EXPECT_TYPED_ROW
#undef PPL_EXPECT_ROW
#define PPL_EXPECT_ENTRY_POINT(type, name) EXPECT_NE(glExtensions.name, nullptr) << #name;
#define PPL_EXPECT_ENTRY_POINTS(flag, token, test) PPL_GL_PROCS_##flag(PPL_EXPECT_ENTRY_POINT)
        PPL_GL_EXTENSION_ROWS(PPL_EXPECT_ENTRY_POINTS)
#undef PPL_EXPECT_ENTRY_POINTS
#undef PPL_EXPECT_ENTRY_POINT
        EXPECT_TRUE(glExtensions.ARB_multitexture);
        EXPECT_TRUE(glExtensions.NV_register_combiners);
        // Flags follow the string given to the recorder, while the pointers were found non-null
        // above for unlisted extensions too.
        EXPECT_FALSE(glExtensions.ATI_fragment_shader);

        gl.glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 2.5f);
        glExtensions.glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE1_ARB,
                                       GL_EXPAND_NORMAL_NV, GL_RGB);
        // The whole log is compared, so installing the recorder must leave no calls of its own in
        // it. 2.5 is exact in float, which lets it match the double.
        const std::vector<GlCall> expected = {
            glCall("glTexEnvf", GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 2.5),
            glCall("glCombinerInputNV", GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE1_ARB,
                   GL_EXPAND_NORMAL_NV, GL_RGB),
        };
        EXPECT_EQ(recording.calls(), expected);
    }
    EXPECT_EQ(gl.glBindTexture, before.glBindTexture);
}

TEST(RecordingGl, AnsweringCalls) {
    RecordingGl recording;
    GLint units = 0;
    gl.glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    EXPECT_EQ(units, RecordingGl::DefaultTextureUnits);
    recording.answerInteger(GL_MAX_GENERAL_COMBINERS_NV, 8);
    GLint combiners = 0;
    gl.glGetIntegerv(GL_MAX_GENERAL_COMBINERS_NV, &combiners);
    EXPECT_EQ(combiners, 8);

    GLuint names[2] = {};
    gl.glGenTextures(2, names);
    EXPECT_EQ(names[0], 1u);
    EXPECT_EQ(names[1], 2u);
    EXPECT_EQ(gl.glGenLists(1), 1u);  // each generator counts on its own
    EXPECT_EQ(glExtensions.glGenFragmentShadersATI(1), 1u);
    gl.glDeleteTextures(2, names);
    // The array argument is logged by content, not by address: the count 2, then the names 1 and
    // 2.
    EXPECT_EQ(recording.named("glDeleteTextures"), std::vector<GlCall>{glCall("glDeleteTextures", 2, 1, 2)});

    // The error becomes visible once glEndList has run, and reading it clears it, as in GL: none,
    // then the error, then none.
    recording.raiseErrorAfter("glEndList", GL_INVALID_OPERATION);
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
    gl.glEndList();
    EXPECT_EQ(gl.glGetError(), GLenum(GL_INVALID_OPERATION));
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
