/*
 * Records one per-pixel lighting formula in two forms, as an ATI fragment shader and as NV
 * register combiners. Both take the dot product of the vectors in texture units 1 and 2, raise it
 * to the 8th power, and multiply it by the primary colour and unit 0's texture. The renderer opens
 * the recording, the GL calls are issued into it, and the renderer closes it and says whether GL
 * accepted them.
 */
#include "gfx/specular_bump_program.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/renderer.h"

namespace {

// Bias subtracts 0.5 before the doubling, so 0 to 1 becomes -1 to 1: a stored 0.75 reads as 0.5.
constexpr GLuint Expand = GL_2X_BIT_ATI | GL_BIAS_BIT_ATI;

// The samples must come before the arithmetic of the pass. Register n starts with unit n's
// texture.
void issueFragmentShader() {
    const GlExtensions& x = glExtensions;
    x.glSampleMapATI(GL_REG_0_ATI, GL_TEXTURE0_ARB, GL_SWIZZLE_STR_ATI);
    x.glSampleMapATI(GL_REG_1_ATI, GL_TEXTURE1_ARB, GL_SWIZZLE_STR_ATI);
    x.glSampleMapATI(GL_REG_2_ATI, GL_TEXTURE2_ARB, GL_SWIZZLE_STR_ATI);
    // r2 = expand(r1) · expand(r2)
    x.glColorFragmentOp2ATI(GL_DOT3_ATI, GL_REG_2_ATI, GL_NONE, GL_NONE, GL_REG_1_ATI, GL_NONE, Expand, GL_REG_2_ATI,
                            GL_NONE, Expand);
    // r2 = r2^8
    for (int squaring = 0; squaring < 3; ++squaring)
        x.glColorFragmentOp2ATI(GL_MUL_ATI, GL_REG_2_ATI, GL_NONE, GL_NONE, GL_REG_2_ATI, GL_NONE, GL_NONE,
                                GL_REG_2_ATI, GL_NONE, GL_NONE);
    // r1 = r2 × primary; r0 = saturate(r0 × r1)
    x.glColorFragmentOp2ATI(GL_MUL_ATI, GL_REG_1_ATI, GL_NONE, GL_NONE, GL_REG_2_ATI, GL_NONE, GL_NONE,
                            GL_PRIMARY_COLOR_ARB, GL_NONE, GL_NONE);
    // Register 0 is the shader's output. No alpha operation is issued, so its alpha stays that of
    // unit 0's texture.
    x.glColorFragmentOp2ATI(GL_MUL_ATI, GL_REG_0_ATI, GL_NONE, GL_SATURATE_BIT_ATI, GL_REG_0_ATI, GL_NONE, GL_NONE,
                            GL_REG_1_ATI, GL_NONE, GL_NONE);
}

// One general combiner computing spare0 = a × b (or a · b) in RGB.
void product(GLenum stage, GLenum a, GLenum aMapping, GLenum b, GLenum bMapping, GLboolean dot) {
    const GlExtensions& x = glExtensions;
    x.glCombinerInputNV(stage, GL_RGB, GL_VARIABLE_A_NV, a, aMapping, GL_RGB);
    x.glCombinerInputNV(stage, GL_RGB, GL_VARIABLE_B_NV, b, bMapping, GL_RGB);
    // The sum output has to be discarded when dot is set, or GL refuses the call.
    x.glCombinerOutputNV(stage, GL_RGB, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE, dot, GL_FALSE,
                         GL_FALSE);
}

// Each stage reads the spare0 left by the one before, so their order matters, and the combiner
// count must cover stages 0 to 5. A dot product of 0.9 becomes 0.81, 0.656, then 0.43.
void issueRegisterCombiners() {
    const GlExtensions& x = glExtensions;
    x.glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, SpecularBumpGeneralCombiners);
    product(GL_COMBINER0_NV, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_TEXTURE2_ARB, GL_EXPAND_NORMAL_NV, GL_TRUE);
    // Signed input lets a negative dot product through: -0.5 gives 0.25, as in the fragment
    // shader. From here on spare0 is not negative, so unsigned inputs do.
    product(GL_COMBINER1_NV, GL_SPARE0_NV, GL_SIGNED_IDENTITY_NV, GL_SPARE0_NV, GL_SIGNED_IDENTITY_NV, GL_FALSE);
    product(GL_COMBINER2_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_FALSE);
    product(GL_COMBINER3_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_FALSE);
    product(GL_COMBINER4_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV,
            GL_FALSE);
    product(GL_COMBINER5_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_FALSE);
    // output = A × B + (1 − A) × C + D = spare0
    for (const GLenum variable : {GL_VARIABLE_A_NV, GL_VARIABLE_B_NV, GL_VARIABLE_C_NV})
        x.glFinalCombinerInputNV(variable, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    x.glFinalCombinerInputNV(GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
}

// Records the calls of issue into the program the renderer just began at index.
int record(Renderer& renderer, int index, void (*issue)(), GLenum& error) {
    error = GL_NO_ERROR;
    // No recording was begun, so issuing the calls would only raise GL errors.
    if (index == -1) return -1;
    issue();
    return renderer.endProgram(index, &error) ? index : -1;
}

}  // namespace

// The program is begun while the arguments are evaluated, before record's body runs. A result of
// -1 with GL_NO_ERROR means none was begun; with another code, GL rejected it.
int recordFragmentShaderBumpProgram(Renderer& renderer, GLenum& error) {
    return record(renderer, renderer.addFragmentShaderProgram(), issueFragmentShader, error);
}

int recordRegisterCombinerBumpProgram(Renderer& renderer, GLenum& error) {
    return record(renderer, renderer.addRegisterCombinerProgram(), issueRegisterCombiners, error);
}
