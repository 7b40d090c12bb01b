// Copies of S3TC textures decoded as the driver samples the blocks (s3tcSampledAs), on
// Mesa: texel for texel what GL samples from the blocks, read back through a draw and
// through glGetTexImage, for DXT1 in both colour modes, DXT3 and DXT5, level by level; and
// the same picture where both are drawn filtered over a tilted plane. On llvmpipe, and on
// softpipe in a process of its own (the driver is chosen before any context exists).

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/gl/extension_report.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/renderer.h"
#include "gfx/texture.h"
#include "image/mip_chain.h"
#include "platform/gl_window.h"
#include "render/lighting.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_pictures.h"

namespace {

constexpr int Side = 128;  // level 0 of a page: 32 x 32 blocks, drawn texel for pixel
constexpr int BlocksPerPage = (Side / 4) * (Side / 4);
constexpr int Pages = 4;  // 4096 blocks: every pair of 6-bit green end points

struct Kind {
    const char* name;
    uint32_t compression;
    int components;
    GLint blocksFormat;  // what the upload sends the blocks as
};

const Kind kinds[] = {{"dxt1-rgb", CompressionDxt1, 3, GL_COMPRESSED_RGB_S3TC_DXT1_EXT},
                      {"dxt1-rgba", CompressionDxt1, 4, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
                      {"dxt3", CompressionDxt3, 4, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
                      {"dxt5", CompressionDxt5, 4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT}};

uint32_t nextRandom(uint32_t& state) { return (state = state * 1103515245u + 12345u) >> 8; }

// Block k of all pages: green end points (k mod 64, k / 64), red and blue pairs of 5 bits
// run through another way, so that DXT1 meets both colour modes (c0 > c1 or not) many
// times; every row shows every index, at a place that moves from row to row. DXT3 alpha
// is random; DXT5 alpha end points run through every pair of 8 bits in steps, codes 0 to 7
// at every place.
void writeBlock(uint8_t* block, uint32_t kind, uint32_t k, uint32_t& random) {
    uint8_t* colour = kind == CompressionDxt1 ? block : block + 8;
    const uint32_t g0 = k & 63, g1 = k >> 6 & 63, r0 = k * 7 & 31, r1 = (k >> 5) * 3 & 31, b0 = k * 13 >> 3 & 31,
                   b1 = nextRandom(random) & 31;
    const uint32_t c0 = r0 << 11 | g0 << 5 | b0, c1 = r1 << 11 | g1 << 5 | b1;
    colour[0] = uint8_t(c0);
    colour[1] = uint8_t(c0 >> 8);
    colour[2] = uint8_t(c1);
    colour[3] = uint8_t(c1 >> 8);
    for (uint32_t row = 0; row < 4; ++row) {
        const uint32_t turn = 2 * ((row + k) & 3);
        colour[4 + row] = uint8_t((0xe4u << turn | 0xe4u >> (8 - turn)) & 0xff);
    }
    if (kind == CompressionDxt3) {
        for (int i = 0; i < 8; ++i) block[i] = uint8_t(nextRandom(random));
    } else if (kind == CompressionDxt5) {
        block[0] = uint8_t(k * 37);
        block[1] = uint8_t(k * 101 >> 2);
        uint64_t bits = 0;
        for (uint64_t i = 0; i < 16; ++i) bits |= ((i + k) & 7) << (3 * i);
        for (int i = 0; i < 6; ++i) block[2 + i] = uint8_t(bits >> (8 * i));
    }
}

// A page: level 0 from blocks BlocksPerPage x page onwards, the smaller levels random.
Image pageImage(const Kind& kind, int page) {
    Image image;
    image.width = image.height = Side;
    image.components = kind.components;
    image.format = kind.compression | MipChainBit;
    image.levels = mipChainLevelCount(Side, Side);
    uint64_t bytes = 0;
    for (uint32_t side = Side; side >= 1; side /= 2) bytes += levelBytes(side, side, kind.components, kind.compression);
    EXPECT_TRUE(image.pixels.allocate(size_t(bytes)));
    const size_t blockBytes = dxtBlockBytes(kind.compression);
    uint32_t random = uint32_t(page) * 7919u + kind.compression;
    uint8_t* at = image.pixels.data();
    for (uint32_t k = 0; k < uint32_t(BlocksPerPage); ++k, at += blockBytes)
        writeBlock(at, kind.compression, uint32_t(page * BlocksPerPage) + k, random);
    for (uint8_t* end = image.pixels.data() + bytes; at < end; ++at) *at = uint8_t(nextRandom(random));
    return image;
}

void selectLevel(const Texture& texture, int level) {
    gl.glBindTexture(GL_TEXTURE_2D, GLuint(texture.name()));
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void restoreFilters(const Texture& texture) {
    gl.glBindTexture(GL_TEXTURE_2D, GLuint(texture.name()));
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texture.minFilter());
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture.magFilter());
}

void drawQuad(float s0, float t0, float s1, float t1) {
    gl.glBegin(GL_QUADS);
    gl.glTexCoord2f(s0, t0);
    gl.glVertex2f(-1, -1);
    gl.glTexCoord2f(s1, t0);
    gl.glVertex2f(1, -1);
    gl.glTexCoord2f(s1, t1);
    gl.glVertex2f(1, 1);
    gl.glTexCoord2f(s0, t1);
    gl.glVertex2f(-1, 1);
    gl.glEnd();
}

// What GL samples at each texel centre of one level, RGB then alpha (moved into RGB by the
// combiner, so that a colour buffer without alpha shows it too): 4 bytes a texel, bottom
// row first.
std::vector<uint8_t> sampledLevel(const GlTestContext& context, const Texture& texture, int level) {
    const int side = Side >> level;
    selectLevel(texture, level);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    gl.glViewport(0, 0, side, side);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    std::vector<uint8_t> texels(size_t(side) * side * 4);
    for (const GLint operand : {GL_SRC_COLOR, GL_SRC_ALPHA}) {
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, operand);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        drawQuad(0, 0, 1, 1);
        const std::vector<unsigned char> pixels = context.readPixels();
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const unsigned char* p = &pixels[(size_t(y) * context.width() + x) * 4];
                uint8_t* t = &texels[(size_t(y) * side + x) * 4];
                if (operand == GL_SRC_COLOR) {
                    t[0] = p[0];
                    t[1] = p[1];
                    t[2] = p[2];
                } else {
                    t[3] = p[0];
                }
            }
    }
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.glDisable(GL_TEXTURE_2D);
    restoreFilters(texture);
    return texels;
}

std::vector<uint8_t> readBackLevel(const Texture& texture, int level) {
    const int side = Side >> level;
    std::vector<uint8_t> texels(size_t(side) * side * 4);
    gl.glBindTexture(GL_TEXTURE_2D, GLuint(texture.name()));
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// The plane seen at a slant, its texture repeated, minified to every level and filtered
// between them as the lit world draws its colour maps.
std::vector<unsigned char> drawnTilted(const GlTestContext& context, const Texture& texture) {
    gl.glViewport(0, 0, context.width(), context.height());
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 200);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    gl.glTranslatef(0.3f, -0.2f, -3);
    gl.glRotatef(-70, 1, 0.2f, 0);
    gl.glBindTexture(GL_TEXTURE_2D, GLuint(texture.name()));
    gl.glEnable(GL_TEXTURE_2D);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glBegin(GL_QUADS);
    gl.glTexCoord2f(0.013f, 0.029f);
    gl.glVertex3f(-2, -40, 0);
    gl.glTexCoord2f(3.3f, 0.029f);
    gl.glVertex3f(2, -40, 0);
    gl.glTexCoord2f(3.3f, 40.7f);
    gl.glVertex3f(2, 1.5f, 0);
    gl.glTexCoord2f(0.013f, 40.7f);
    gl.glVertex3f(-2, 1.5f, 0);
    gl.glEnd();
    gl.glDisable(GL_TEXTURE_2D);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    return context.readPixels();
}

struct Difference {
    size_t bytes = 0;
    int worst = 0;
};

Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int off = std::abs(int(a[i]) - int(b[i]));
        if (off == 0) continue;
        ++d.bytes;
        if (off > d.worst) d.worst = off;
    }
    return d;
}

class S3tcCopies : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GL_CONTEXT(context);
        checkExtensions(glExtensions, platform::glProcAddress);
        ASSERT_TRUE(glExtensions.EXT_texture_compression_s3tc);
        renderer = std::make_unique<Renderer>();
    }
    void TearDown() override {
        if (renderer) renderer->shutdown();
    }
    // A page's blocks and their copy, both uploaded: the copy's index, or -1.
    int copyOfPage(const Kind& kind, int page, DxtDecoding decoding, int& blocks) {
        blocks = renderer->addImageTexture(pageImage(kind, page));
        EXPECT_TRUE(renderer->keepTexelsAfterUpload(blocks));
        EXPECT_TRUE(renderer->upload(blocks));
        return renderer->addUncompressedCopy(blocks, GL_RGBA8, decoding);
    }

    GlTestContext context{Side, Side};
    std::unique_ptr<Renderer> renderer;
};

TEST_F(S3tcCopies, SampleAsTheBlocksTexelForTexel) {
    const char* rendererName = reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER));
    std::printf("sampled on %s\n", rendererName);
    const std::optional<DxtDecoding> decoding = s3tcSampledAs(rendererName);
    ASSERT_TRUE(decoding) << "the decode of " << rendererName << " is not known";
    const int levels = int(mipChainLevelCount(Side, Side));
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (int page = 0; page < Pages; ++page) {
            SCOPED_TRACE(page);
            int blocks = -1;
            const int copy = copyOfPage(kind, page, *decoding, blocks);
            ASSERT_GE(copy, 0);
            const Texture& original = *renderer->texture(blocks);
            const Texture& decoded = *renderer->texture(copy);
            ASSERT_EQ(original.internalFormat(), kind.blocksFormat);
            for (int level = 0; level < levels; ++level) {
                SCOPED_TRACE("level " + std::to_string(level));
                const std::vector<uint8_t> sampled = sampledLevel(context, original, level);
                const Difference drawn = compare(sampledLevel(context, decoded, level), sampled);
                EXPECT_EQ(drawn.bytes, 0u) << "worst " << drawn.worst;
                const Difference read = compare(readBackLevel(decoded, level), readBackLevel(original, level));
                EXPECT_EQ(read.bytes, 0u) << "worst " << read.worst;
                if (level > 0 || page > 0) continue;
                // Our own decode is not what the driver samples: the comparison sees that.
                int shiftedIndex = -1;
                const int shifted = copyOfPage(kind, page, DxtDecoding::Shifted, shiftedIndex);
                ASSERT_GE(shifted, 0);
                EXPECT_GT(compare(sampledLevel(context, *renderer->texture(shifted), 0), sampled).bytes, 1000u);
            }
            const std::vector<unsigned char> slanted = drawnTilted(context, original);
            const Difference filtered = compare(drawnTilted(context, decoded), slanted);
            EXPECT_EQ(filtered.bytes, 0u) << "worst " << filtered.worst;
            if (page == 0)
                testing_pictures::savePicture(std::string("s3tc-copy-") + kind.name, slanted, context.width(),
                                              context.height());
        }
    }
}

// softpipe decodes with Mesa's C code, not llvmpipe's machine code: the same test there.
TEST(S3tcCopiesOnSoftpipe, SampleAsTheBlocksTexelForTexel) {
    const char* driver = std::getenv("GALLIUM_DRIVER");
    ASSERT_FALSE(driver && std::string(driver) == "softpipe") << "run with GALLIUM_DRIVER=softpipe by itself";
    const std::string command = "GALLIUM_DRIVER=softpipe " + std::filesystem::read_symlink("/proc/self/exe").string() +
                                " --gtest_filter=S3tcCopies.SampleAsTheBlocksTexelForTexel 2>&1";
    std::string output;
    EXPECT_EQ(testing_paths::runCommand(command, &output), 0) << output;
    EXPECT_NE(output.find("sampled on softpipe"), std::string::npos) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST_F(S3tcCopies, OnlyOfKeptBlocksOnceForEachDecodingWithTheirLevels) {
    const Kind& dxt5 = kinds[3];
    int blocks = -1;
    const int copy = copyOfPage(dxt5, 0, DxtDecoding::Llvmpipe, blocks);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(renderer->addUncompressedCopy(blocks, GL_RGBA8, DxtDecoding::Llvmpipe), copy) << "one copy";
    const int other = renderer->addUncompressedCopy(blocks, GL_RGBA8, DxtDecoding::Softpipe);
    EXPECT_GE(other, 0);
    EXPECT_NE(other, copy);
    EXPECT_EQ(renderer->addUncompressedCopy(copy, GL_RGBA8, DxtDecoding::Llvmpipe), -1) << "no copy of a copy";

    // Texels not kept: gone with the upload.
    const int forgotten = renderer->addImageTexture(pageImage(dxt5, 1));
    ASSERT_TRUE(renderer->upload(forgotten));
    EXPECT_EQ(renderer->addUncompressedCopy(forgotten, GL_RGBA8, DxtDecoding::Llvmpipe), -1);
    // Not yet uploaded: the driver holds no blocks to stand in for.
    const int waiting = renderer->addImageTexture(pageImage(dxt5, 2));
    renderer->keepTexelsAfterUpload(waiting);
    EXPECT_EQ(renderer->addUncompressedCopy(waiting, GL_RGBA8, DxtDecoding::Llvmpipe), -1);

    // One level of blocks: one level of texels, none generated for the mipmap filter.
    Image single = pageImage(dxt5, 3);
    single.format = CompressionDxt5;
    single.levels = 1;
    const int one = renderer->addImageTexture(std::move(single));
    renderer->keepTexelsAfterUpload(one);
    ASSERT_TRUE(renderer->upload(one));
    const int oneCopy = renderer->addUncompressedCopy(one, GL_RGBA8, DxtDecoding::Llvmpipe);
    ASSERT_GE(oneCopy, 0);
    for (const int index : {one, oneCopy}) {
        gl.glBindTexture(GL_TEXTURE_2D, GLuint(renderer->texture(index)->name()));
        GLint maxLevel = -1;
        gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        EXPECT_EQ(maxLevel, 0) << index;
        EXPECT_EQ(renderer->texture(index)->minFilter(), GL_LINEAR_MIPMAP_LINEAR);
    }
}

TEST_F(S3tcCopies, NoneOfPlainTexels) {
    Image plain;
    ASSERT_TRUE(plain.pixels.allocate(16 * 16 * 3));
    plain.describeSingleLevel(16, 16, 3);
    const int index = renderer->addImageTexture(std::move(plain));
    renderer->keepTexelsAfterUpload(index);
    ASSERT_TRUE(renderer->upload(index));
    EXPECT_EQ(renderer->addUncompressedCopy(index, GL_RGBA8, DxtDecoding::Llvmpipe), -1);
}

}  // namespace
