// Texture objects against the recording GL: the calls of each kind's upload, the name -2
// before and after, failed uploads leaving no GL texture, the normal-map conversion.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/lookup_textures.h"
#include "gfx/texture_2d.h"
#include "gfx/texture_3d.h"
#include "gfx/texture_cube.h"
#include "tests/gfx/test_textures.h"
#include "tests/support/recording_gl.h"
#include "tests/support/test_paths.h"

namespace {

using gfx_testing::writeTestPng;

// Checks texture objects by comparing the GL calls they make with expected lists. A test that
// inspects calls creates its RecordingGl before the texture, so the recorder outlives it, then
// loads or generates texels, uploads and reads the record. Taking the record also empties it, so
// later checks see only newer calls. A successful upload uses up the texels, and another one needs
// a new load. The filter and wrap calls come from one shared helper in the order upload must send
// them, because the lists are compared element by element.
std::vector<GlCall> parameterCalls(GLenum target, GLint minFilter, GLint magFilter, GLint wrap, bool wrapR) {
    std::vector<GlCall> calls = {
        glCall("glTexParameteri", target, GL_TEXTURE_MIN_FILTER, minFilter),
        glCall("glTexParameteri", target, GL_TEXTURE_MAG_FILTER, magFilter),
        glCall("glTexParameteri", target, GL_TEXTURE_WRAP_S, wrap),
        glCall("glTexParameteri", target, GL_TEXTURE_WRAP_T, wrap),
    };
    // Only the volume tests ask for the R wrap; the 2D and cube uploads are expected to set S and
    // T alone.
    if (wrapR) calls.push_back(glCall("glTexParameteri", target, GL_TEXTURE_WRAP_R, wrap));
    return calls;
}

// One texture kind for the fresh-object test. The factory returns the base type, so a single loop
// can drive all three classes through the virtual interface.
struct FreshCase {
    const char* kind;
    std::function<std::unique_ptr<Texture>()> make;
    GLenum target;
};

// Without texels or a GL name, bind and upload fail, while unbind and destroy succeed as no-ops.
// None of the four may reach GL.
TEST(TextureObject, FreshObjectsHaveNoGlTexture) {
    const FreshCase cases[] = {
        {"2D", [] { return std::make_unique<Texture2D>(); }, GL_TEXTURE_2D},
        {"3D", [] { return std::make_unique<Texture3D>(); }, GL_TEXTURE_3D},
        {"cube", [] { return std::make_unique<TextureCube>(); }, GL_TEXTURE_CUBE_MAP_ARB},
    };
    for (const FreshCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // Both extensions are announced so that the failing upload comes from the absence of
        // texels and not from an unsupported texture kind.
        RecordingGl recording("GL_EXT_texture3D GL_ARB_texture_cube_map");
        const std::unique_ptr<Texture> texture = c.make();
        EXPECT_EQ(texture->name(), Texture::NoName);
        EXPECT_EQ(texture->target(), c.target);
        EXPECT_FALSE(texture->bind());
        EXPECT_TRUE(texture->unbind());
        EXPECT_TRUE(texture->destroy());
        EXPECT_FALSE(texture->upload());  // nothing to send
        // The front call is streamed only when the expectation fails, which means the list has an
        // element to show.
        EXPECT_TRUE(recording.calls().empty()) << recording.calls().front();
        EXPECT_EQ(texture->name(), Texture::NoName);
    }
}

// Pins the whole call sequence of a first upload, then shows that a second upload, a bind and a
// repeated destroy add no more than they should.
TEST(Texture2DObject, UploadSendsParametersThenTheMipChainOnce) {
    RecordingGl recording;
    Texture2D texture;
    ASSERT_TRUE(texture.load(writeTestPng("rgb4x4.png", 4, 4, 3).c_str()));
    EXPECT_EQ(texture.width(), 4u);
    EXPECT_EQ(texture.depth(), 1u);
    EXPECT_EQ(texture.components(), 3);
    ASSERT_TRUE(texture.upload());

    std::vector<GlCall> expected = {glCall("glGenTextures", 1, 1), glCall("glBindTexture", GL_TEXTURE_2D, 1)};
    for (const GlCall& call : parameterCalls(GL_TEXTURE_2D, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, false))
        expected.push_back(call);
    // Tightly packed RGB rows are 12, 6 and 3 bytes long here. GL's default alignment of 4 would
    // expect padding after the 6- and 3-byte rows and read the smaller levels wrongly.
    expected.push_back(glCall("glPixelStorei", GL_UNPACK_ALIGNMENT, 1));
    // Sides 4, 2 and 1 give levels 0, 1 and 2; halving 1 gives 0 and ends the loop.
    for (int level = 0, side = 4; side >= 1; ++level, side /= 2)
        expected.push_back(
            glCall("glTexImage2D", GL_TEXTURE_2D, level, GL_RGB8, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, 0));
    // The last level of a 4 × 4 chain has index 2, so sampling must stop there.
    expected.push_back(glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2));
    EXPECT_EQ(recording.take(), expected);
    EXPECT_EQ(texture.name(), 1);
    EXPECT_FALSE(texture.hasTexels());

    // The texels went with the first upload: the second sends nothing and keeps the texture.
    EXPECT_FALSE(texture.upload());
    EXPECT_TRUE(recording.calls().empty());
    EXPECT_EQ(texture.name(), 1);

    // The second destroy also reports success, but the list below holds a single glDeleteTextures:
    // once the name is gone there is nothing left to delete.
    EXPECT_TRUE(texture.bind());
    EXPECT_TRUE(texture.destroy());
    EXPECT_TRUE(texture.destroy());
    EXPECT_EQ(recording.take(),
              (std::vector<GlCall>{glCall("glBindTexture", GL_TEXTURE_2D, 1), glCall("glDeleteTextures", 1, 1)}));
    EXPECT_EQ(texture.name(), Texture::NoName);
}

// Loading again after an upload supplies new texels but keeps the GL name. The second upload must
// bind name 1 again instead of generating another, which would leave the first one behind.
TEST(Texture2DObject, ReloadAfterUploadReusesTheName) {
    RecordingGl recording;
    Texture2D texture;
    const std::string path = writeTestPng("rgb2x2.png", 2, 2, 3);
    ASSERT_TRUE(texture.load(path.c_str()));
    ASSERT_TRUE(texture.upload());
    ASSERT_TRUE(texture.load(path.c_str()));
    ASSERT_TRUE(texture.upload());
    EXPECT_EQ(recording.count("glGenTextures"), 1u);
    EXPECT_EQ(recording.named("glBindTexture").back(), glCall("glBindTexture", GL_TEXTURE_2D, 1));
}

TEST(Texture2DObject, UnreadableFileIsRefused) {
    RecordingGl recording;
    Texture2D texture;
    // A newly made temporary directory is empty, so the file cannot exist.
    EXPECT_FALSE(texture.load((testing_paths::makeTempDir() + "/missing.png").c_str()));
    EXPECT_FALSE(texture.hasTexels());
    EXPECT_FALSE(texture.upload());
    EXPECT_TRUE(recording.calls().empty());
}

// Conversion works in place on loaded texels: three components are accepted and flagged, four are
// refused with the texture unchanged. No recorder is needed because nothing is uploaded.
TEST(Texture2DObject, NormalMapFromThreeComponentsOnly) {
    struct Case {
        int components;
        bool converts;
    };
    for (const Case c : {Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.components);
        Texture2D texture;
        // The component count is part of the name because all test images share one directory. The
        // 8 × 4 shape would reveal swapped sides in the checks below.
        ASSERT_TRUE(texture.load(writeTestPng("height" + std::to_string(c.components) + ".png", 8, 4, c.components)
                                     .c_str()));
        EXPECT_EQ(texture.makeNormalMap(), c.converts);
        EXPECT_EQ(texture.components(), c.converts ? 3 : c.components);
        EXPECT_EQ(texture.flags(), c.converts ? NormalMapFlag : 0u);
        EXPECT_EQ(texture.width(), 8u);
        EXPECT_EQ(texture.height(), 4u);
        EXPECT_TRUE(texture.hasTexels());
    }
    // A texture without texels has nothing to convert and is refused too.
    Texture2D empty;
    EXPECT_FALSE(empty.makeNormalMap());
}

// Runs both generators through a member function pointer. One-component texels go out as
// luminance, three-component texels as RGB.
TEST(Texture3DObject, SourceFormatFollowsTheComponents) {
    struct Case {
        const char* volume;
        bool (Texture3D::*generate)(int);
        GLint internalFormat;
        GLenum sourceFormat;
    };
    const Case cases[] = {
        {"attenuation", &Texture3D::generateAttenuationVolume, GL_LUMINANCE, GL_LUMINANCE},
        {"light vector", &Texture3D::generateLightVectorVolume, GL_RGB8, GL_RGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        RecordingGl recording("GL_EXT_texture3D");
        Texture3D texture;
        ASSERT_TRUE((texture.*c.generate)(5));
        EXPECT_EQ(texture.internalFormat(), c.internalFormat);
        ASSERT_TRUE(texture.upload());
        std::vector<GlCall> expected = {glCall("glGenTextures", 1, 1), glCall("glBindTexture", GL_TEXTURE_3D, 1)};
        // Volumes have a single level, so the minifying filter uses no mipmaps and no
        // GL_TEXTURE_MAX_LEVEL call is expected at the end.
        for (const GlCall& call : parameterCalls(GL_TEXTURE_3D, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, true))
            expected.push_back(call);
        expected.push_back(glCall("glPixelStorei", GL_UNPACK_ALIGNMENT, 1));
        expected.push_back(
            glCall("glTexImage3D", GL_TEXTURE_3D, 0, c.internalFormat, 5, 5, 5, 0, c.sourceFormat, GL_UNSIGNED_BYTE, 0));
        EXPECT_EQ(recording.take(), expected);
        EXPECT_FALSE(texture.upload());
        EXPECT_TRUE(recording.calls().empty());
    }
}

// Generating the volume needs no GL and still succeeds; only the upload fails, before a name is
// generated.
TEST(Texture3DObject, WithoutTheEntryPointNothingIsSent) {
    RecordingGl recording;
    // Both the extension flag and the function pointer are cleared, so the upload finds neither.
    glExtensions.EXT_texture3D = false;
    glExtensions.glTexImage3D = nullptr;
    Texture3D texture;
    ASSERT_TRUE(texture.generateAttenuationVolume(4));
    EXPECT_FALSE(texture.upload());
    EXPECT_TRUE(recording.calls().empty());
    EXPECT_EQ(texture.name(), Texture::NoName);
}

// Each size lies just outside the accepted range or below zero. A refused generator must leave the
// object without texels, so that a later upload has nothing to send.
TEST(LookupTextureObjects, SizesOutsideTheLimitsAreRefused) {
    for (const int size : {0, -1, MaxLookupVolumeSide + 1}) {
        Texture3D volume;
        EXPECT_FALSE(volume.generateAttenuationVolume(size)) << size;
        EXPECT_FALSE(volume.generateLightVectorVolume(size)) << size;
        EXPECT_FALSE(volume.hasTexels());
    }
    for (const int size : {0, MaxLookupCubeSide + 1}) {
        TextureCube cube;
        EXPECT_FALSE(cube.generateNormalizationMap(size)) << size;
        EXPECT_FALSE(cube.hasTexels());
    }
}

// A cube of side 2 has levels of side 2 and 1, so six faces give twelve images.
TEST(TextureCubeObject, UploadSendsSixFacesInTargetOrder) {
    RecordingGl recording("GL_ARB_texture_cube_map");
    TextureCube cube;
    ASSERT_TRUE(cube.generateNormalizationMap(2));
    EXPECT_EQ(cube.width(), 2u);
    EXPECT_EQ(cube.depth(), 1u);
    EXPECT_EQ(cube.components(), 3);
    ASSERT_TRUE(cube.upload());

    std::vector<GlCall> calls = recording.take();
    std::vector<GlCall> expectedStart = {glCall("glGenTextures", 1, 1),
                                         glCall("glBindTexture", GL_TEXTURE_CUBE_MAP_ARB, 1)};
    for (const GlCall& call :
         parameterCalls(GL_TEXTURE_CUBE_MAP_ARB, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, false))
        expectedStart.push_back(call);
    // Must stop the test when there are too few calls, because the range built on the next line
    // would run past the end.
    ASSERT_GE(calls.size(), expectedStart.size());
    EXPECT_EQ(std::vector<GlCall>(calls.begin(), calls.begin() + long(expectedStart.size())), expectedStart);

    // Each face with its two levels, +X to -Z.
    std::vector<GlCall> images;
    // Picks out the image calls alone, which leaves the position of other calls after the
    // parameters open.
    for (const GlCall& call : calls)
        if (call.name == "glTexImage2D") images.push_back(call);
    ASSERT_EQ(images.size(), 12u);
    for (size_t i = 0; i < images.size(); ++i) {
        // Two consecutive images belong to one face. Index 7, for example, is face 7 / 2 = 3, the
        // -Y target, at level 7 % 2 = 1.
        EXPECT_EQ(images[i].args[0], double(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + i / 2)) << i;
        EXPECT_EQ(images[i].args[1], double(i % 2)) << i;
    }
    EXPECT_EQ(cube.name(), 1);
    EXPECT_FALSE(cube.upload());
}

}  // namespace
