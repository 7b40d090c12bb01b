// The specular bump program on the recording GL: both forms call for call, a program GL
// rejects, and how the Renderer binds it. (Which form a scene records is the lighting
// paths' choice: tests/render/lighting_test.cpp.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/combiner_program.h"
#include "gfx/renderer.h"
#include "tests/gfx/first_slots.h"
#include "gfx/specular_bump_program.h"
#include "tests/support/recording_gl.h"

namespace {

using Calls = std::vector<GlCall>;

// The calls from the first named one up to and including the last named one.
Calls span(const Calls& calls, const std::string& first, const std::string& last) {
    Calls found;
    bool inside = false;
    for (const GlCall& call : calls) {
        // Once set, the flag stays set, so a last name that occurs before the first one is
        // ignored. Without the first name the result is empty; without the last it runs to the end
        // of the calls, and the comparison with the expected lines then fails.
        inside = inside || call.name == first;
        if (inside) found.push_back(call);
        if (inside && call.name == last) break;
    }
    return found;
}

const double None = GL_NONE;
// The two bits are 1 and 8. Together they read an argument x as 2 * (x - 0.5), which turns a
// stored 0 to 1 into -1 to 1: 0.75 becomes 0.5.
const double Expand = 9;  // GL_2X_BIT_ATI | GL_BIAS_BIT_ATI

Calls fragmentShaderLines() {
    // Multiplies register 2 by itself. Used three times in the list below, it raises the dot
    // product to the 8th power: 0.9 goes to 0.81, 0.656 and then about 0.43.
    const GlCall square = glCall("glColorFragmentOp2ATI", GL_MUL_ATI, GL_REG_2_ATI, None, None, GL_REG_2_ATI, None,
                                 None, GL_REG_2_ATI, None, None);
    // Registers 0 to 2 take the three texture units. The dot product of 1 and 2 is built up in
    // register 2, scaled by the primary colour into register 1, and multiplied with texture 0 into
    // register 0, from which GL takes the shader's colour.
    return {
        glCall("glGenFragmentShadersATI", 1),
        glCall("glBindFragmentShaderATI", 1),
        glCall("glBeginFragmentShaderATI"),
        glCall("glSampleMapATI", GL_REG_0_ATI, GL_TEXTURE0_ARB, GL_SWIZZLE_STR_ATI),
        glCall("glSampleMapATI", GL_REG_1_ATI, GL_TEXTURE1_ARB, GL_SWIZZLE_STR_ATI),
        glCall("glSampleMapATI", GL_REG_2_ATI, GL_TEXTURE2_ARB, GL_SWIZZLE_STR_ATI),
        glCall("glColorFragmentOp2ATI", GL_DOT3_ATI, GL_REG_2_ATI, None, None, GL_REG_1_ATI, None, Expand,
               GL_REG_2_ATI, None, Expand),
        square,
        square,
        square,
        glCall("glColorFragmentOp2ATI", GL_MUL_ATI, GL_REG_1_ATI, None, None, GL_REG_2_ATI, None, None,
               GL_PRIMARY_COLOR_ARB, None, None),
        glCall("glColorFragmentOp2ATI", GL_MUL_ATI, GL_REG_0_ATI, None, 0x40, GL_REG_0_ATI, None, None, GL_REG_1_ATI,
               None, None),
        glCall("glEndFragmentShaderATI"),
    };
}

Calls registerCombinerLines() {
    // GL_COMPILE stores the calls in the list without running them. The 6 general combiners must
    // match the rows of the stage table, since GL runs only as many stages as are enabled here.
    Calls lines = {glCall("glGenLists", 1), glCall("glNewList", 1, GL_COMPILE),
                   glCall("glCombinerParameteriNV", GL_NUM_GENERAL_COMBINERS_NV, 6)};
    struct Stage {
        // Inputs A and B with their mappings; dot chooses between the dot product of A and B
        // (GL_TRUE) and their product component by component.
        double a, aMapping, b, bMapping, dot;
    };
    // The same arithmetic as the fragment shader form: a dot product, three squarings, then the
    // primary colour and texture 0. The dot product can be negative, so the first squaring reads
    // it with the signed mapping; the unsigned one would clamp it to 0. A square is not negative,
    // so the later rows can read it unsigned.
    const Stage stages[6] = {
        {GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_TEXTURE2_ARB, GL_EXPAND_NORMAL_NV, GL_TRUE},
        {GL_SPARE0_NV, GL_SIGNED_IDENTITY_NV, GL_SPARE0_NV, GL_SIGNED_IDENTITY_NV, GL_FALSE},
        {GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_FALSE},
        {GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_FALSE},
        {GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_FALSE},
        {GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_FALSE},
    };
    for (int i = 0; i < 6; ++i) {
        // The combiner constants are consecutive, so adding i names each stage. Every stage writes
        // its result to spare 0, where the next one finds it.
        const double stage = GL_COMBINER0_NV + i;
        const Stage& s = stages[i];
        lines.push_back(glCall("glCombinerInputNV", stage, GL_RGB, GL_VARIABLE_A_NV, s.a, s.aMapping, GL_RGB));
        lines.push_back(glCall("glCombinerInputNV", stage, GL_RGB, GL_VARIABLE_B_NV, s.b, s.bMapping, GL_RGB));
        lines.push_back(glCall("glCombinerOutputNV", stage, GL_RGB, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, None,
                               None, s.dot, GL_FALSE, GL_FALSE));
    }
    // The final combiner computes A * B + (1 - A) * C + D. With A, B and C at zero only D is left,
    // which passes spare 0 through unchanged.
    for (const double variable : {GL_VARIABLE_A_NV, GL_VARIABLE_B_NV, GL_VARIABLE_C_NV})
        lines.push_back(glCall("glFinalCombinerInputNV", variable, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB));
    lines.push_back(glCall("glFinalCombinerInputNV", GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB));
    lines.push_back(glCall("glEndList"));
    return lines;
}

TEST(SpecularBumpProgram, FragmentShaderLinesInOrder) {
    RecordingGl recording("GL_ARB_multitexture GL_ATI_fragment_shader");
    Renderer renderer;
    // Starts as an error so that the check for GL_NO_ERROR proves that the function wrote to it.
    GLenum error = GL_INVALID_ENUM;
    ASSERT_EQ(recordFragmentShaderBumpProgram(renderer, error), SpecularBumpProgram);
    EXPECT_EQ(error, GLenum(GL_NO_ERROR));
    EXPECT_EQ(renderer.programCount(), 1);
    ASSERT_NE(renderer.program(SpecularBumpProgram), nullptr);
    EXPECT_EQ(renderer.program(SpecularBumpProgram)->target(), GLenum(GL_FRAGMENT_SHADER_ATI));
    EXPECT_EQ(span(recording.calls(), "glGenFragmentShadersATI", "glEndFragmentShaderATI"), fragmentShaderLines());
    // Errors are looked at after the end, not while recording.
    EXPECT_EQ(recording.calls().back(), glCall("glGetError"));
}

TEST(SpecularBumpProgram, RegisterCombinerLinesInOrder) {
    RecordingGl recording("GL_ARB_multitexture GL_NV_register_combiners");
    Renderer renderer;
    recording.clear();
    GLenum error = GL_INVALID_ENUM;
    ASSERT_EQ(recordRegisterCombinerBumpProgram(renderer, error), SpecularBumpProgram);
    EXPECT_EQ(error, GLenum(GL_NO_ERROR));
    EXPECT_EQ(renderer.program(SpecularBumpProgram)->target(), GLenum(GL_REGISTER_COMBINERS_NV));
    EXPECT_EQ(span(recording.calls(), "glGenLists", "glEndList"), registerCombinerLines());
}

TEST(SpecularBumpProgram, WithoutItsExtensionNothingIsRecorded) {
    RecordingGl recording("GL_ARB_multitexture");
    Renderer renderer;
    // Drops any calls made while the renderer was constructed, so that the empty list at the end
    // speaks for the two recording functions alone.
    recording.clear();
    GLenum error = GL_INVALID_ENUM;
    // A missing extension gives -1 with no error and no slot used, which tells it apart from a
    // program GL rejected: that one reports GL's error and keeps its slot.
    EXPECT_EQ(recordFragmentShaderBumpProgram(renderer, error), -1);
    EXPECT_EQ(error, GLenum(GL_NO_ERROR));
    EXPECT_EQ(recordRegisterCombinerBumpProgram(renderer, error), -1);
    EXPECT_EQ(renderer.programCount(), 0);
    EXPECT_TRUE(recording.calls().empty());
}

TEST(SpecularBumpProgram, ARejectedProgramIsDeletedAndItsErrorReported) {
    struct Case {
        const char* extension;
        const char* lastCall;
        // Both recording functions share this signature, so one loop body can check either form.
        int (*record)(Renderer&, GLenum&);
        GlCall deleted;
    };
    const Case cases[] = {
        {"GL_ATI_fragment_shader", "glEndFragmentShaderATI", recordFragmentShaderBumpProgram,
         glCall("glDeleteFragmentShaderATI", 1)},
        {"GL_NV_register_combiners", "glEndList", recordRegisterCombinerBumpProgram, glCall("glDeleteLists", 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        RecordingGl recording(std::string("GL_ARB_multitexture ") + c.extension);
        Renderer renderer;
        // The error comes after the call that ends the recording, so the whole program has been
        // sent by the time it is found.
        recording.raiseErrorAfter(c.lastCall, GL_INVALID_OPERATION);
        GLenum error = GL_NO_ERROR;
        EXPECT_EQ(c.record(renderer, error), -1);
        EXPECT_EQ(error, GLenum(GL_INVALID_OPERATION));
        EXPECT_EQ(renderer.programCount(), 1);  // the slot stays, so no later program takes index 0
        EXPECT_EQ(renderer.program(SpecularBumpProgram), nullptr);
        // Checked before the request and apply below, while the deletion is still the latest call.
        EXPECT_EQ(recording.calls().back(), c.deleted);
        // A refused request leaves nothing pending, so the apply that follows binds no program.
        EXPECT_FALSE(renderer.requestProgram(SpecularBumpProgram));
        renderer.apply();
        EXPECT_EQ(renderer.boundProgram(), -1);
    }
}

TEST(SpecularBumpProgram, AnErrorLeftFromBeforeDoesNotCountAgainstTheProgram) {
    RecordingGl recording("GL_ARB_multitexture GL_ATI_fragment_shader");
    Renderer renderer;
    // Leaves an error pending in GL before the recording starts. It must be cleared first, or the
    // check after the end call would take it for the program's own and delete a good program.
    recording.raiseErrorAfter("glViewport", GL_INVALID_VALUE);
    gl.glViewport(0, 0, -1, -1);
    GLenum error = GL_NO_ERROR;
    EXPECT_EQ(recordFragmentShaderBumpProgram(renderer, error), SpecularBumpProgram);
    EXPECT_NE(renderer.program(SpecularBumpProgram), nullptr);
}

TEST(SpecularBumpProgram, WhileRecordingTheProgramCannotBeRequested) {
    RecordingGl recording("GL_ATI_fragment_shader");
    Renderer renderer;
    // Uses the renderer's own add and end calls, because the recording function would return only
    // after the program had ended.
    const int index = renderer.addFragmentShaderProgram();
    ASSERT_EQ(index, 0);
    EXPECT_EQ(renderer.addFragmentShaderProgram(), -1);  // GL records one at a time
    EXPECT_FALSE(renderer.requestProgram(index));
    EXPECT_TRUE(renderer.endProgram(index));
    EXPECT_FALSE(renderer.endProgram(index));  // ended already: no second end call
    EXPECT_EQ(recording.count("glEndFragmentShaderATI"), 1u);
    // The same index that was refused while open is accepted once its recording has ended.
    EXPECT_TRUE(renderer.requestProgram(index));
}

TEST(SpecularBumpProgram, ARegisterCombinerProgramIsReplayedOnlyWhenItBecomesBound) {
    RecordingGl recording("GL_ARB_multitexture GL_NV_register_combiners");
    Renderer renderer;
    GLenum error = GL_NO_ERROR;
    ASSERT_EQ(recordRegisterCombinerBumpProgram(renderer, error), SpecularBumpProgram);
    recording.clear();
    // The first round replays the list and enables the combiners; the second finds the program
    // already bound and sends nothing, so two rounds leave just two calls.
    for (int frame = 0; frame < 2; ++frame) {
        renderer.requestProgram(SpecularBumpProgram);
        renderer.apply();
    }
    EXPECT_EQ(recording.calls(), (Calls{glCall("glCallList", 1), glCall("glEnable", GL_REGISTER_COMBINERS_NV)}));
    // No request came before this apply, so the combiners are switched off: a request holds for
    // one apply and has to be repeated each frame.
    renderer.apply();
    EXPECT_EQ(recording.calls().back(), glCall("glDisable", GL_REGISTER_COMBINERS_NV));
}

TEST(SpecularBumpProgram, TheRenderersDestructorDeletesEachKind) {
    RecordingGl recording("GL_ATI_fragment_shader GL_NV_register_combiners");
    {
        Renderer renderer;
        ASSERT_EQ(renderer.addFragmentShaderProgram(), 0);
        ASSERT_TRUE(renderer.endProgram(0));
        ASSERT_EQ(renderer.addRegisterCombinerProgram(), 1);
        ASSERT_TRUE(renderer.endProgram(1));
        // The last step in the scope, so that only the destructor's calls are recorded after it.
        recording.clear();
    }
    // The deletions follow the order of the slots. Shaders and lists are named separately, so both
    // are number 1; the second 1 of glDeleteLists is how many lists to delete.
    EXPECT_EQ(recording.calls(), (Calls{glCall("glDeleteFragmentShaderATI", 1), glCall("glDeleteLists", 1, 1)}));
}

}  // namespace
