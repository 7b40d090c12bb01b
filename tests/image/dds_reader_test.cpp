/*
 * Tests decodeDds and readDds, mostly on files built in memory. A table row gives header fields
 * and a number of data bytes, makeDds turns them into a file, and the parameterised test compares
 * the decoded image with the rest of the row. The rows show that the header's mip count decides
 * between one level and a chain, while the length of the data decides how many levels are kept. A
 * plain test at the end covers a wrong magic, a header cut short and a path that cannot be opened.
 */
#include <gtest/gtest.h>

#include "image/image_readers.h"
#include "tests/image/image_test_support.h"

using image_testing::Bytes;

namespace {

// A DDS header as the reader sees it, followed by `dataBytes` bytes of blocks.
std::vector<uint8_t> makeDds(uint32_t width, uint32_t height, uint32_t mipCount, const char* fourCc,
                             size_t dataBytes, const char* magic = "DDS ") {
    Bytes b;
    // Height is written before width, at offsets 12 and 16, and the mip count is at 28. The
    // four-character code ends at 88, and the fill after it brings the header to 128 bytes, the
    // offset from which the test compares the blocks.
    b.text(magic).u32(124).u32(0x1007).u32(height).u32(width).u32(0).u32(0).u32(mipCount).fill(44, 0);
    b.u32(32).u32(4).text(fourCc).fill(40, 0);
    for (size_t i = 0; i < dataBytes; ++i) b.u8(unsigned(i * 7 + 3));
    return b.data;
}

// One table row: header fields and data length in, expected outcome out. Rows with a refusal leave
// the last three values at 0, since the test returns before it compares them.
struct DdsCase {
    const char* name;
    uint32_t width, height, mipCount;
    const char* fourCc;
    size_t dataBytes;
    int result;
    size_t bufferBytes;
    uint32_t levels;
    uint32_t format;
};

class DdsReader : public ::testing::TestWithParam<DdsCase> {};

TEST_P(DdsReader, SizesTheBufferFromTheHeaderAndWhatTheFileHolds) {
    const DdsCase& c = GetParam();
    const std::vector<uint8_t> file = makeDds(c.width, c.height, c.mipCount, c.fourCc, c.dataBytes);
    Image image;
    ASSERT_EQ(decodeDds(file.data(), file.size(), image), c.result);
    if (c.result != ImageOk) {
        EXPECT_TRUE(image.pixels.empty());
        return;
    }
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.pixels.size(), c.bufferBytes);
    EXPECT_EQ(image.levels, c.levels);
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.components, std::string(c.fourCc) == "DXT1" ? 3 : 4);
    // The blocks are the file's bytes after the header, unchanged.
    EXPECT_EQ(0, std::memcmp(image.pixels.data(), file.data() + 128, c.bufferBytes));
}

constexpr uint32_t Dxt1 = CompressionDxt1, Dxt3 = CompressionDxt3, Dxt5 = CompressionDxt5;

// A DXT1 block takes 8 bytes for 4 × 4 texels, so 256 × 256 needs 64 × 64 × 8 = 32768 bytes and
// the next level 8192. Levels of 4 × 4 and below take one block each, which makes 43704 for the
// nine. DXT3 and DXT5 blocks take 16 bytes, so their sums double.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdsReader,
    ::testing::Values(
        DdsCase{"Dxt1ChainOf256", 256, 256, 9, "DXT1", 43704, ImageOk, 43704, 9, Dxt1 | MipChainBit},
        DdsCase{"Dxt5ChainOf256", 256, 256, 9, "DXT5", 87408, ImageOk, 87408, 9, Dxt5 | MipChainBit},
        DdsCase{"Dxt3ChainOf512x256", 512, 256, 10, "DXT3", 174800, ImageOk, 174800, 10, Dxt3 | MipChainBit},
        DdsCase{"CountOfOneIsOneLevel", 256, 256, 1, "DXT1", 65536, ImageOk, 32768, 1, Dxt1},
        DdsCase{"CountOfZeroIsOneLevel", 256, 256, 0, "DXT5", 65536, ImageOk, 65536, 1, Dxt5},
        DdsCase{"CountOfThreeReadsTheWholeChain", 256, 256, 3, "DXT1", 43704, ImageOk, 43704, 9, Dxt1 | MipChainBit},
        DdsCase{"CutShortChainKeepsWholeLevels", 256, 256, 9, "DXT1", 32768 + 8192 + 100, ImageOk, 40960, 2,
                Dxt1 | MipChainBit},
        DdsCase{"OnlyLevelZeroLeftIsNoChain", 256, 256, 9, "DXT1", 32768 + 100, ImageOk, 32768, 1, Dxt1},
        DdsCase{"TwoByTwoHasOneWholeBlock", 2, 2, 1, "DXT5", 16, ImageOk, 16, 1, Dxt5},
        DdsCase{"OddSidesTakeWholeBlocks", 5, 3, 1, "DXT1", 16, ImageOk, 16, 1, Dxt1},
        DdsCase{"LevelZeroCutShort", 256, 256, 9, "DXT1", 32767, ImageUnsupported, 0, 0, 0},
        DdsCase{"OneByOneWithoutItsBlock", 1, 1, 1, "DXT5", 15, ImageUnsupported, 0, 0, 0},
        DdsCase{"WiderThanTheLimit", 16385, 4, 1, "DXT1", 0, ImageUnsupported, 0, 0, 0},
        DdsCase{"ZeroHeight", 4, 0, 1, "DXT1", 8, ImageUnsupported, 0, 0, 0},
        // 8192 × 8192 × 4 bytes decoded, chain included, is over 256 MiB.
        DdsCase{"DecodedChainOverTheLimit", 8192, 8192, 14, "DXT5", 0, ImageUnsupported, 0, 0, 0},
        DdsCase{"UncompressedOrExtendedHeader", 4, 4, 1, "DX10", 64, ImageUnsupported, 0, 0, 0},
        DdsCase{"OtherFourCc", 4, 4, 1, "ATI2", 16, ImageUnsupported, 0, 0, 0}),
    [](const ::testing::TestParamInfo<DdsCase>& param) { return std::string(param.param.name); });

TEST(DdsReaderFile, WrongMagicShortHeaderAndMissingFile) {
    const std::vector<uint8_t> wrongMagic = makeDds(4, 4, 1, "DXT1", 8, "DDSx");
    Image image;
    EXPECT_EQ(decodeDds(wrongMagic.data(), wrongMagic.size(), image), ImageUnsupported);
    const std::vector<uint8_t> good = makeDds(4, 4, 1, "DXT1", 8);
    // 100 bytes end inside the 128-byte header, although the magic is right.
    EXPECT_EQ(decodeDds(good.data(), 100, image), ImageUnsupported);
    EXPECT_EQ(decodeDds(good.data(), 0, image), ImageUnsupported);
    EXPECT_EQ(readDds("/nonexistent/dir/x.dds", image), ImageCannotOpen);
}

}  // namespace
