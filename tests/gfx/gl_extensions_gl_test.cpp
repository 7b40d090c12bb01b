/*
 * Checks the extension registry against a live GL context. The driver's own extension string,
 * split here independently of the registry, predicts which flags must be set; two loaded entry
 * points are then called and their effect is read back through the core gl table. Each test
 * creates its context before anything else, because both the string and the addresses need a
 * current one.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "gfx/gl/extension_report.h"
#include "gfx/gl/gl_extensions.h"
#include "platform/gl_window.h"
#include "tests/support/gl_test_context.h"

namespace {

std::set<std::string> listedTokens() {
    const GLubyte* list = gl.glGetString(GL_EXTENSIONS);
    std::set<std::string> tokens;
    // A string stream must not be built from a null pointer, so a missing list becomes an empty
    // set, which the size assertion in the caller then reports.
    std::istringstream words(list ? reinterpret_cast<const char*>(list) : "");
    for (std::string word; words >> word;) tokens.insert(word);
    return tokens;
}

TEST(GlExtensionsGl, FlagsMatchTheDriversString) {
    GlTestContext context(32, 32);
    ASSERT_GL_CONTEXT(context);
    const std::set<std::string> listed = listedTokens();
    ASSERT_GT(listed.size(), 100u);

    GlExtensions registry;
    registry.load(platform::glProcAddress);
    for (const GlExtensionRow& row : glExtensionRows) {
        bool expected = listed.count(row.token) > 0;
        // Two kinds of row can be set without their own token: the combine row also by the EXT
        // spelling, the 3D row also when the core entry point resolves.
        if (row.test == ExtensionTest::EitherCombineName)
            expected = expected || listed.count("GL_EXT_texture_env_combine");
        if (row.test == ExtensionTest::Texture3DOrCore) expected = expected || platform::glProcAddress("glTexImage3D");
        EXPECT_EQ(registry.*row.flag, expected) << row.token;
    }
    // On GLX every name gets an address, so nothing is dropped here.
    EXPECT_TRUE(registry.dropExtensionsWithoutEntryPoints().empty());
    EXPECT_EQ(missingRequiredExtensions(registry), "");
}

TEST(GlExtensionsGl, LoadedEntryPointsReachTheDriver) {
    GlTestContext context(32, 32);
    ASSERT_GL_CONTEXT(context);
    GlExtensions registry;
    registry.load(platform::glProcAddress);
    ASSERT_TRUE(registry.ARB_multitexture);
    registry.glActiveTextureARB(GL_TEXTURE1_ARB);
    GLint active = 0;
    gl.glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE1_ARB);
    // Back to unit 0, so that the 3D texture below is bound on the default unit.
    registry.glActiveTextureARB(GL_TEXTURE0_ARB);

    ASSERT_TRUE(registry.EXT_texture3D);
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_3D, texture);
    const unsigned char texels[2 * 2 * 2] = {};
    registry.glTexImage3D(GL_TEXTURE_3D, 0, GL_LUMINANCE, 2, 2, 2, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels);
    GLint depth = 0;
    gl.glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &depth);
    EXPECT_EQ(depth, 2);
    gl.glDeleteTextures(1, &texture);
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
