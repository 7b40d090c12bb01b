// The upload on Mesa: compressed and uncompressed paths, resampling, mip chains, read
// back from the driver and compared with what the CPU side computes.

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>

#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"
#include "image/dxt_decode.h"
#include "image/image_readers.h"
#include "gfx/image_upload.h"
#include "image/mip_chain.h"
#include "image/resample.h"
#include "platform/gl_window.h"
#include "tests/image/image_test_support.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_paths.h"

namespace {

using image_testing::copyOf;

// The slow i / 97 term keeps rows apart. 31 * i repeats every 256 bytes and a row of 256 RGB
// texels is 768 bytes, so without it the rows of such an image would be identical; with it the
// second row starts at 7 instead of 0. A row that is swapped or read twice then shows up in the
// comparison.
Image patternImage(uint32_t width, uint32_t height, int components) {
    Image image;
    image.width = width;
    image.height = height;
    image.components = components;
    image.levels = 1;
    image.pixels.allocate(size_t(width) * height * components);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels.data()[i] = uint8_t((i * 31 + i / 97) & 255);
    return image;
}

// Each test gets a fresh context with its extensions loaded and one 2D texture already bound. The
// helpers work on whatever is bound to GL_TEXTURE_2D, so a test that binds something else changes
// what they upload to and read.
class UploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GL_CONTEXT(context);
        context.loadExtensions();
        gl.glGenTextures(1, &texture);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped at its assertion, and without a context there is
        // no texture to delete.
        if (context.ok()) gl.glDeleteTextures(1, &texture);
    }
    // The filter goes both to the texture, where it governs drawing, and to uploadImage, where it
    // decides whether a mip chain is sent. internalFormat is passed by reference and may come back
    // changed, and the image is not const, so a test that needs the original pixels or blocks
    // copies them first.
    uint32_t upload(Image& image, GLint& internalFormat, GLint minFilter, uint32_t flags = 0) {
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return uploadImage(GL_TEXTURE_2D, image, internalFormat, minFilter, flags);
    }
    // GL reports a width of 0 for a level that was never specified, which lets a test show that a
    // level is absent.
    GLint levelParameter(GLint level, GLenum name) {
        GLint value = 0;
        gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
        return value;
    }
    // The buffer is sized from what the driver says about the level, times components. That count
    // must match format, 3 for GL_RGB, or GL would write past the end.
    std::vector<uint8_t> readLevel(GLint level, GLenum format, int components) {
        std::vector<uint8_t> texels(size_t(levelParameter(level, GL_TEXTURE_WIDTH)) *
                                    levelParameter(level, GL_TEXTURE_HEIGHT) * components);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }
    // Draws the texture over the viewport (white quad, modulated) and returns the centre's
    // RGB: white would mean an incomplete texture, which GL draws as no texture at all.
    std::vector<int> drawnCentre() {
        // With the matrices at their identity defaults the quad from -1 to 1 fills this 32 x 32
        // viewport, and pixel 16, 16 is its centre. A 64 x 64 texture is halved on screen, so a
        // mipmap filter has to reach below level 0.
        gl.glViewport(0, 0, 32, 32);
        gl.glClearColor(0, 0, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glEnable(GL_TEXTURE_2D);
        gl.glColor4f(1, 1, 1, 1);
        gl.glBegin(GL_QUADS);
        gl.glTexCoord2f(0, 0);
        gl.glVertex2f(-1, -1);
        gl.glTexCoord2f(1, 0);
        gl.glVertex2f(1, -1);
        gl.glTexCoord2f(1, 1);
        gl.glVertex2f(1, 1);
        gl.glTexCoord2f(0, 1);
        gl.glVertex2f(-1, 1);
        gl.glEnd();
        gl.glDisable(GL_TEXTURE_2D);
        std::vector<uint8_t> pixel(4);
        gl.glReadPixels(16, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return {pixel[0], pixel[1], pixel[2]};
    }

    GlTestContext context{64, 64};
    GLuint texture = 0;
};

TEST_F(UploadTest, GeneratedChainOfNineLevelsMatchesTheCpuFilter) {
    Image image = patternImage(256, 64, 3);
    const Image original = copyOf(image);
    GLint internalFormat = GL_RGB8;
    EXPECT_EQ(upload(image, internalFormat, GL_LINEAR_MIPMAP_LINEAR), 9u);
    // Each side halves until it reaches 1 and then stays there: 64 gets there at level 6, 256 at
    // level 8, which makes nine levels.
    const uint32_t sizes[9][2] = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (GLint level = 0; level < 9; ++level) {
        EXPECT_EQ(levelParameter(level, GL_TEXTURE_WIDTH), GLint(sizes[level][0]));
        EXPECT_EQ(levelParameter(level, GL_TEXTURE_HEIGHT), GLint(sizes[level][1]));
    }
    GLint maxLevel = 0;
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(maxLevel, 8);
    // Level 2 from the CPU's own box filter, twice.
    std::vector<uint8_t> one(128 * 32 * 3), two(64 * 16 * 3);
    // Level 2 is filtered from level 1, not straight from level 0, because rounding at each step
    // affects the result and the comparison is exact.
    downsampleLevel(one.data(), original.pixels.data(), 256, 64, 3, 0);
    downsampleLevel(two.data(), one.data(), 128, 32, 3, 0);
    EXPECT_EQ(readLevel(2, GL_RGB, 3), two);
    EXPECT_EQ(readLevel(0, GL_RGB, 3), std::vector<uint8_t>(original.pixels.data(), original.pixels.data() + 256 * 64 * 3));
}

TEST_F(UploadTest, LinearFilterSendsOneLevel) {
    Image image = patternImage(256, 64, 4);
    GLint internalFormat = GL_RGBA8;
    EXPECT_EQ(upload(image, internalFormat, GL_LINEAR), 1u);
    EXPECT_EQ(levelParameter(1, GL_TEXTURE_WIDTH), 0);
}

TEST_F(UploadTest, OtherSizesAreResampledToPowersOfTwo) {
    // Neither side is a power of two: 300 goes down to 256 and 200 goes up to 256. 384, halfway
    // between 256 and 512, goes up.
    Image image = patternImage(300, 200, 3);
    Image expected = copyOf(image);
    ASSERT_TRUE(resampleImage(expected, 256, 256));
    GLint internalFormat = GL_RGB8;
    EXPECT_EQ(upload(image, internalFormat, GL_LINEAR), 1u);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 256);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_HEIGHT), 256);
    EXPECT_EQ(readLevel(0, GL_RGB, 3), std::vector<uint8_t>(expected.pixels.data(), expected.pixels.data() + expected.pixels.size()));
    Image square = patternImage(384, 384, 1);
    EXPECT_EQ(upload(square, internalFormat, GL_NEAREST), 1u);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 512);
}

TEST_F(UploadTest, NormalMapLevelsAreRenormalised) {
    Image image = patternImage(4, 4, 3);
    const Image original = copyOf(image);
    GLint internalFormat = GL_RGB8;
    // Sides of 4 give the levels 4, 2 and 1. The same flag goes to the CPU filter below, so level
    // 1 is compared with a result computed under the same normal map rule.
    EXPECT_EQ(upload(image, internalFormat, GL_NEAREST_MIPMAP_NEAREST, NormalMapFlag), 3u);
    std::vector<uint8_t> level1(2 * 2 * 3);
    downsampleLevel(level1.data(), original.pixels.data(), 4, 4, 3, NormalMapFlag);
    EXPECT_EQ(readLevel(1, GL_RGB, 3), level1);
}

TEST_F(UploadTest, CompressedChainGoesOutUnchanged) {
    if (!glExtensions.EXT_texture_compression_s3tc) GTEST_SKIP() << "driver without S3TC";
    Image image;
    ASSERT_EQ(readDds(testing_paths::testdata("images/dds/gli_kueken7_rgba_dxt5_unorm.dds").c_str(), image), ImageOk);
    const Image blocks = copyOf(image);
    GLint internalFormat = GL_RGB8;
    EXPECT_EQ(upload(image, internalFormat, GL_LINEAR_MIPMAP_LINEAR), 9u);
    EXPECT_EQ(internalFormat, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    // DXT5 takes 16 bytes per 4 x 4 block, so 256 x 256 is 64 x 64 blocks, or 65536 bytes. Levels
    // 7 and 8 are 2 x 2 and 1 x 1 texels, yet each still fills a whole block.
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB), 65536);
    EXPECT_EQ(levelParameter(7, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB), 16);
    EXPECT_EQ(levelParameter(8, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB), 16);
    // The blocks read back as sent, level by level.
    const auto getCompressed = glExtensions.glGetCompressedTexImageARB;
    ASSERT_NE(getCompressed, nullptr);
    for (GLint level = 0; level < 9; ++level) {
        std::vector<uint8_t> stored(size_t(levelParameter(level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB)));
        getCompressed(GL_TEXTURE_2D, level, stored.data());
        // The levels lie one after another in the image: level 1 starts at byte 65536, level 2 at
        // 65536 + 16384 = 81920.
        const size_t offset = size_t(levelOffset(256, 256, 4, CompressionDxt5, uint32_t(level)));
        EXPECT_EQ(0, std::memcmp(stored.data(), blocks.pixels.data() + offset, stored.size())) << "level " << level;
    }
}

// A DXT1 image of solid red blocks (c0 = c1 = pure red, all indices 0).
Image redBlocks(uint32_t width, uint32_t height, uint32_t levels) {
    // The buffer holds the requested levels back to back at 8 bytes per block: 64 x 64 with three
    // levels is 2048 + 512 + 128 = 2688 bytes. The chain bit is set only when there is more than
    // one level.
    Image image;
    image.width = width;
    image.height = height;
    image.components = 3;
    image.levels = levels;
    image.format = CompressionDxt1 | (levels > 1 ? MipChainBit : 0);
    size_t bytes = 0;
    for (uint32_t l = 0, w = width, h = height; l < levels; ++l, w = nextMipSide(w), h = nextMipSide(h))
        bytes += levelBytes(w, h, 3, CompressionDxt1);
    image.pixels.allocate(bytes);
    for (size_t i = 0; i < bytes; i += 8) {
        // Each colour is a little-endian 5:6:5 word, so the bytes 00 f8 mean 0xf800: the five red
        // bits full, green and blue zero.
        const uint8_t block[8] = {0x00, 0xf8, 0x00, 0xf8, 0, 0, 0, 0};
        std::memcpy(image.pixels.data() + i, block, 8);
    }
    return image;
}

TEST_F(UploadTest, CompressedWithoutItsChainStillShowsUnderAMipmapFilter) {
    Image image = redBlocks(64, 64, 1);
    GLint internalFormat = GL_RGB8;
    EXPECT_EQ(upload(image, internalFormat, GL_LINEAR_MIPMAP_LINEAR), 1u);
    GLint maxLevel = -1;
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    // A mipmap filter needs each level up to the maximum, and GL's default maximum is 1000. With
    // one level sent, the limit has to come down to 0 or the texture is incomplete.
    EXPECT_EQ(maxLevel, 0);
    const std::vector<int> centre = drawnCentre();
    EXPECT_GE(centre[0], 240);
    // Red alone would prove nothing, as white is full in red too; low green is what rules out an
    // untextured quad.
    EXPECT_LE(centre[1], 8);
}

TEST_F(UploadTest, CutShortChainStillShows) {
    Image image = redBlocks(64, 64, 3);  // 64, 32 and 16 of seven levels
    GLint internalFormat = GL_RGB8;
    EXPECT_EQ(upload(image, internalFormat, GL_NEAREST_MIPMAP_NEAREST), 3u);
    GLint maxLevel = -1;
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    // Three levels were sent, numbered 0 to 2, so sampling has to stop at 2 although a full chain
    // would go on to level 6.
    EXPECT_EQ(maxLevel, 2);
    const std::vector<int> centre = drawnCentre();  // 32 × 32 on screen: level 1
    EXPECT_GE(centre[0], 240);
    EXPECT_LE(centre[1], 8);
}

TEST_F(UploadTest, CompressedSidesThatAreNoPowersOfTwoAreDecodedThenResampled) {
    Image image = redBlocks(12, 12, 1);
    GLint internalFormat = GL_RGB8;
    EXPECT_EQ(upload(image, internalFormat, GL_LINEAR), 1u);
    // The format that comes back is an uncompressed one: the blocks were decoded so that the
    // texels could be resampled from 12 to 16 a side.
    EXPECT_EQ(internalFormat, GL_RGB5);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 16);
    const std::vector<uint8_t> texels = readLevel(0, GL_RGB, 3);
    EXPECT_GE(texels[0], 240);
    EXPECT_EQ(texels[1], 0);
}

// With S3TC hidden from the driver (set before any context exists, so in a process of
// its own) the blocks are decoded in software.
constexpr const char* HideS3tc = "-GL_EXT_texture_compression_s3tc";

// The exact match tells the child process from its parent; without it the child would start
// another child in turn.
bool s3tcHidden() {
    const char* value = std::getenv("MESA_EXTENSION_OVERRIDE");
    return value && std::string(value) == HideS3tc;
}

TEST(UploadWithoutS3tc, DecodesInSoftware) {
    if (!s3tcHidden()) {
        // The link is resolved here, in the test process, because /proc/self/exe inside the
        // command would name whichever program opens it there. The filter limits the child to this
        // one test, and its output is captured to be shown if it fails.
        const std::string command = std::string("MESA_EXTENSION_OVERRIDE=") + HideS3tc + " " +
                                    std::filesystem::read_symlink("/proc/self/exe").string() +
                                    " --gtest_filter=UploadWithoutS3tc.DecodesInSoftware 2>&1";
        std::string output;
        EXPECT_EQ(testing_paths::runCommand(command, &output), 0) << output;
        return;
    }
    GlTestContext context(64, 64);
    ASSERT_GL_CONTEXT(context);
    context.loadExtensions();
    ASSERT_FALSE(glExtensions.EXT_texture_compression_s3tc);
    GLuint texture;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

    Image image;
    ASSERT_EQ(readDds(testing_paths::testdata("images/dds/gli_kueken7_rgba_dxt5_unorm.dds").c_str(), image), ImageOk);
    // The reference is decoded from a copy, so that image still holds its blocks when uploadImage
    // receives it.
    Image decoded = copyOf(image);
    ASSERT_EQ(decompressImage(decoded), ImageOk);
    GLint internalFormat = GL_RGB8;
    EXPECT_EQ(uploadImage(GL_TEXTURE_2D, image, internalFormat, GL_LINEAR_MIPMAP_LINEAR, 0), 9u);
    EXPECT_EQ(internalFormat, GL_RGBA4);
    GLint stored = 0;
    gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &stored);
    EXPECT_EQ(stored, GL_RGBA4);
    // Level 4 (16 × 16) read back; 4-bit storage keeps each value within half a step.
    std::vector<uint8_t> level4(16 * 16 * 4);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glGetTexImage(GL_TEXTURE_2D, 4, GL_RGBA, GL_UNSIGNED_BYTE, level4.data());
    // Four larger levels come first: 65536 + 16384 + 4096 + 1024 = 87040 texels, at 4 bytes each
    // 348160 bytes.
    const size_t offset = size_t(levelOffset(256, 256, 4, CompressionNone, 4));
    int worst = 0;
    for (size_t i = 0; i < level4.size(); ++i)
        worst = std::max(worst, std::abs(int(level4[i]) - decoded.pixels.data()[offset + i]));
    // Four bits give 16 values spaced 255 / 15 = 17 apart, so rounding is off by at most 8.5,
    // which is 9 in whole numbers.
    EXPECT_LE(worst, 9);

    Image rgb;
    ASSERT_EQ(readDds(testing_paths::testdata("images/dds/gli_kueken7_rgba_dxt1_unorm.dds").c_str(), rgb), ImageOk);
    internalFormat = GL_RGB8;
    // The same texture object is used again; nine new levels replace the old ones. The DXT1 blocks
    // decode to three components, hence RGB5 and not RGBA4.
    EXPECT_EQ(uploadImage(GL_TEXTURE_2D, rgb, internalFormat, GL_LINEAR_MIPMAP_LINEAR, 0), 9u);
    EXPECT_EQ(internalFormat, GL_RGB5);
    EXPECT_EQ(rgb.components, 3);
    gl.glDeleteTextures(1, &texture);
}

}  // namespace
