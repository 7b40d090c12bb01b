/*
 * Checks that loadImage picks a reader from the file name alone, and that files over the size
 * limit or cut short during a load come back as result codes. The other tests cover what loading
 * rests on: the byte-count check, ownership in PixelBuffer, rounding to powers of two and the
 * sizes of mip levels. Tests that need files write them into a fresh temporary directory and
 * remove it as their last step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "image/image_readers.h"
#include "image/load_image.h"
#include "image/mip_chain.h"
#include "image/resample.h"
#include "tests/image/image_test_support.h"
#include "tests/support/test_paths.h"

namespace {

struct DispatchCase {
    const char* name;       // file name written into a temporary directory
    const char* copiedFrom; // test file whose bytes it holds, or null for none
    int result;
    // Expected answer of imageFileFormat, null when the name selects no reader. It follows from
    // the name, so a missing file still has one.
    const char* format;
};

class Dispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, PicksTheReaderByTheLastDotIgnoringCase) {
    const DispatchCase& c = GetParam();
    const std::string dir = testing_paths::makeTempDir();
    // The dot in this directory name matters to the old.maps/wood case: a search for the last dot
    // over the whole path would take "maps/wood" for an extension.
    std::filesystem::create_directories(dir + "/old.maps");
    const std::string path = dir + "/" + c.name;
    // Without a source nothing is created at the path, so the load must fail at opening and not at
    // decoding.
    if (c.copiedFrom)
        std::filesystem::copy_file(testing_paths::testdata(std::string("images/") + c.copiedFrom), path);
    Image image;
    EXPECT_EQ(loadImage(path.c_str(), image), c.result);
    // Pixels are present exactly when the load succeeded.
    EXPECT_EQ(image.pixels.empty(), c.result != ImageOk);
    if (c.format)
        EXPECT_STREQ(imageFileFormat(path.c_str()), c.format);
    else
        EXPECT_EQ(imageFileFormat(path.c_str()), nullptr);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, Dispatch,
    ::testing::Values(DispatchCase{"wood.DDS", "dds/gli_test_dxt5_16x16.dds", ImageOk, "DDS"},
                      DispatchCase{"a.tga.png", "png/pngsuite/basn2c08.png", ImageOk, "PNG"},
                      DispatchCase{"photo.JPEG", "jpeg/pillow_hopper.jpg", ImageOk, "JPEG"},
                      DispatchCase{"photo.jpg", "jpeg/pillow_hopper.jpg", ImageOk, "JPEG"},
                      DispatchCase{"pic.Bmp", "bmp/pillow_hopper.bmp", ImageOk, "BMP"},
                      DispatchCase{"pic.tga", "tga/truevision_utc24.tga", ImageOk, "TGA"},
                      DispatchCase{"pic.pcx", "pcx/sail_bpp8-indexed.pcx", ImageOk, "PCX"},
                      DispatchCase{"pic.gif", "gif/giflib_treescap.gif", ImageOk, "GIF"},
                      DispatchCase{"old.maps/wood", "dds/gli_test_dxt5_16x16.dds", ImageUnsupported, nullptr},
                      DispatchCase{"wood", "dds/gli_test_dxt5_16x16.dds", ImageUnsupported, nullptr},
                      DispatchCase{"wood.tif", "png/pngsuite/basn2c08.png", ImageUnsupported, nullptr},
                      // The contents play no part in the choice.
                      DispatchCase{"x.png", "jpeg/pillow_hopper.jpg", ImageUnsupported, "PNG"},
                      DispatchCase{"x.gif", "png/pngsuite/basn2c08.png", ImageUnsupported, "GIF"},
                      DispatchCase{"missing.png", nullptr, ImageCannotOpen, "PNG"},
                      DispatchCase{"missing.dds", nullptr, ImageCannotOpen, "DDS"},
                      DispatchCase{"missing.gif", nullptr, ImageCannotOpen, "GIF"}));

TEST(ImageLimits, RefuseZeroOversizedAndTooManyBytes) {
    // 2^14 * 2^12 * 2^2 is 2^28 bytes, 256 MiB, and is accepted with a side of exactly 16384. The
    // next case is one texel wider and refused for its side alone, as it needs only 16385 bytes.
    EXPECT_EQ(checkedImageBytes(16384, 4096, 4), uint64_t(16384) * 4096 * 4);
    EXPECT_EQ(checkedImageBytes(16385, 1, 1), 0u);
    EXPECT_EQ(checkedImageBytes(1, 0, 3), 0u);
    EXPECT_EQ(checkedImageBytes(16384, 16384, 3), 0u);  // 768 MiB
    // The true product is 2^82, which 64 bits cannot hold, so the check must not rely on a plain
    // multiplication.
    EXPECT_EQ(checkedImageBytes(uint64_t(1) << 40, uint64_t(1) << 40, 4), 0u);
}

TEST(PixelBuffer, MovesOwnershipAndFreesOnce) {
    PixelBuffer a;
    ASSERT_TRUE(a.allocate(16, true));
    EXPECT_EQ(a.data()[15], 0);
    PixelBuffer b = std::move(a);
    // Reading the moved-from buffer is deliberate: if it still held the pointer, both objects
    // would free the same memory.
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.size(), 16u);
    b.reset();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.size(), 0u);
}

TEST(NearestPowerOfTwo, GoesToTheNearerPowerAndUpAtOneAndAHalf) {
    // 3, 6 and 768 lie halfway between two powers and go up; 640 is 128 above 512 but 384 below
    // 1024, so it goes down.
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 1},   {2, 2},     {3, 4},     {5, 4},      {6, 8},
                                                   {100, 128}, {640, 512}, {768, 1024}, {1000, 1024}, {1024, 1024}};
    for (auto [in, out] : cases) EXPECT_EQ(nearestPowerOfTwo(in), out) << in;
}

TEST(MipChain, LevelCountsTexelsAndCompressedSizes) {
    // The longer side decides: 256 halves to 1 in nine levels, while the shorter side stays at 1
    // once it gets there.
    EXPECT_EQ(mipChainLevelCount(256, 64), 9u);
    EXPECT_EQ(mipChainLevelCount(1, 1), 1u);
    EXPECT_EQ(mipChainLevelCount(0, 4), 0u);
    EXPECT_EQ(mipChainTexelCount(4, 4), 16u + 4 + 1);
    EXPECT_EQ(mipChainTexelCount(4, 1), 4u + 2 + 1);
    // Blocks are 4 by 4 texels and partial ones count whole: 2x2 still takes one 16-byte block,
    // and 5x9 takes 2 by 3 blocks of 8 bytes.
    EXPECT_EQ(levelBytes(2, 2, 4, CompressionDxt5), 16u);
    EXPECT_EQ(levelBytes(5, 9, 3, CompressionDxt1), 2u * 3 * 8);
    // Level 2 starts after 64 * 64 blocks of level 0 and 32 * 32 blocks of level 1, 8 bytes each.
    EXPECT_EQ(levelOffset(256, 256, 3, CompressionDxt1, 2), 32768u + 8192);
}

TEST(ImageFile, LargerThanTheLimitIsUnsupported) {
    // A sparse file a byte over the limit takes no real space.
    const std::string dir = testing_paths::makeTempDir();
    const std::string path = dir + "/huge.tga";
    {
        // The inner scope closes the stream, so the full length is on disk before loadImage looks
        // at the file.
        std::ofstream out(path, std::ios::binary);
        out.seekp(std::streamoff(MaxImageFileBytes));
        out.put('\0');
    }
    Image image;
    EXPECT_EQ(loadImage(path.c_str(), image), ImageUnsupported);
    EXPECT_EQ(image.pixels.data(), nullptr);
    std::filesystem::remove_all(dir);
}

// A large file that another program cuts short while it is decoded gives a reader's error
// or the picture, never a crash: the reader reads, it does not map pages that can vanish.
TEST(ImageFile, ATruncationDuringTheReadIsAnErrorNotACrash) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string path = dir + "/big.tga";
    const uint32_t width = 4096, height = 4096;
    image_testing::Bytes tga;
    // An 18-byte TGA header: type 3 is uncompressed grey, 8 bits per texel, and 0x20 puts the
    // first row at the top.
    tga.u8(0).u8(0).u8(3).fill(9, 0).u16(width).u16(height).u8(8).u8(0x20);
    std::vector<uint8_t> bytes = tga.data;
    bytes.resize(bytes.size() + size_t(width) * height, 0x5a);
    int decoded = 0, refused = 0;
    for (int round = 0; round < 8; ++round) {
        // The temporary stream closes at the end of this statement, so each round starts from a
        // complete file before the cutter runs.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        // The cut races with the load, so either outcome is accepted. The 4096 bytes left still
        // hold the whole header, but few of the 16 MiB of texels.
        std::thread cutter([&] { std::filesystem::resize_file(path, 4096); });
        Image image;
        const int result = loadImage(path.c_str(), image);
        // Joined before the next round, or a late cut could hit the file being rewritten;
        // destroying a joinable thread would also end the program.
        cutter.join();
        (result == ImageOk ? decoded : refused) += 1;
        if (result == ImageOk) {
            EXPECT_EQ(image.width, width);
        }
    }
    EXPECT_EQ(decoded + refused, 8);
    std::filesystem::remove_all(dir);
}

}  // namespace
