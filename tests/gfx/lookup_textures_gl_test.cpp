// The lookup textures uploaded to Mesa and read back texel for texel.

#include <gtest/gtest.h>

#include <vector>

#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/lookup_textures.h"
#include "gfx/texture_3d.h"
#include "gfx/texture_cube.h"
#include "platform/gl_window.h"
#include "tests/support/gl_test_context.h"

namespace {

// Gives each test a current context with its extensions loaded. Rows are read back unpadded, the
// same tight layout the CPU fill functions write, so whole buffers can be compared at any size.
class LookupTexturesGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GL_CONTEXT(context);
        context.loadExtensions();
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }

    std::vector<uint8_t> readBack(GLenum target, GLenum format, size_t bytes) {
        // The 0xAA filling makes texels that the driver never wrote stand out; zeros could pass
        // for real data. bytes must cover the whole of level 0 in the given format.
        std::vector<uint8_t> texels(bytes, 0xAA);
        gl.glGetTexImage(target, 0, format, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
        return texels;
    }

    GlTestContext context{16, 16};
};

TEST_F(LookupTexturesGl, NormalizationCubeMapFaces) {
    const int size = 32;
    TextureCube cube;
    ASSERT_TRUE(cube.generateNormalizationMap(size));
    ASSERT_TRUE(cube.upload());
    const size_t faceBytes = size_t(size) * size * 3;
    // The six face targets are consecutive values starting at positive X, so adding the face
    // number selects each in turn. The expected face comes from the fill function under the same
    // number.
    for (int face = 0; face < 6; ++face) {
        std::vector<uint8_t> expected(faceBytes);
        fillNormalizationFace(expected.data(), size, face);
        EXPECT_EQ(readBack(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + face), GL_RGB, faceBytes), expected)
            << "face " << face;
    }
    GLint width = 0;
    // 32 halved five times is 1, so level 5 is the last of the chain.
    gl.glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB, 5, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 1) << "the mip levels down to 1 x 1";
    cube.destroy();
}

TEST_F(LookupTexturesGl, Volumes) {
    // Each row pairs a generate method with the fill function that computes the expected texels.
    // components and format must agree, since together with size they set the read-back buffer: 32
    // x 32 x 32 x 1 = 32768 bytes for the first row, 64 x 64 x 64 x 3 = 786432 for the second.
    struct Case {
        const char* volume;
        bool (Texture3D::*generate)(int);
        void (*fill)(uint8_t*, int);
        int size;
        int components;
        GLenum format;
    };
    const Case cases[] = {
        {"attenuation", &Texture3D::generateAttenuationVolume, fillAttenuationVolume, 32, 1, GL_LUMINANCE},
        {"light vector", &Texture3D::generateLightVectorVolume, fillLightVectorVolume, 64, 3, GL_RGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        Texture3D texture;
        ASSERT_TRUE((texture.*c.generate)(c.size));
        ASSERT_TRUE(texture.upload());
        const size_t bytes = size_t(c.size) * c.size * c.size * c.components;
        std::vector<uint8_t> expected(bytes);
        c.fill(expected.data(), c.size);
        EXPECT_EQ(readBack(GL_TEXTURE_3D, c.format, bytes), expected);
        GLint depth = 0;
        gl.glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &depth);
        EXPECT_EQ(depth, c.size);
        texture.destroy();
    }
}

}  // namespace
