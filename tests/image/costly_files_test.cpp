// Small files that would cost a lot: each is made here by a small generator and must give
// a clear result at once, in memory that follows the image rather than the file's
// structure. (Their time and memory are measured on `ppltool image info`, not here.)

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "image/gif_memory.h"
#include "image/image_readers.h"
#include "image/load_image.h"
#include "tests/image/image_test_support.h"
#include "tests/support/test_paths.h"

using image_testing::Bytes;
using image_testing::texel;

namespace {

// A grey progressive JPEG of side × side whose scans are all empty: headers only, no
// entropy-coded data, so the file stays a few kilobytes whatever the size.
std::vector<uint8_t> emptyScansJpeg(unsigned side, int scans) {
    Bytes b;
    auto segment = [&](unsigned marker, const std::vector<uint8_t>& body) {
        b.u8(0xff).u8(marker).u8(unsigned(body.size() + 2) >> 8).u8(unsigned(body.size() + 2) & 255).append(body);
    };
    b.u8(0xff).u8(0xd8);
    std::vector<uint8_t> quant(65, 1);
    quant[0] = 0;
    segment(0xdb, quant);
    segment(0xc2, {8, uint8_t(side >> 8), uint8_t(side), uint8_t(side >> 8), uint8_t(side), 1, 1, 0x11, 0});
    std::vector<uint8_t> huffman(18, 0);
    huffman[1] = 1;  // one code of one bit, for symbol 0
    segment(0xc4, huffman);
    for (int i = 0; i < scans; ++i) segment(0xda, {1, 1, 0x00, 0, 0, 0});  // DC first scans
    b.u8(0xff).u8(0xd9);
    return b.data;
}

int decodeJpegBytes(const std::vector<uint8_t>& file) {
    Image image;
    return decodeJpeg(file.data(), file.size(), image);
}

TEST(CostlyJpeg, ManyEmptyScansAreADecoderError) {
    // The limit is 300 scans: the 301st fails, up to 300 decode (to black).
    EXPECT_EQ(decodeJpegBytes(emptyScansJpeg(512, 300)), ImageOk);
    EXPECT_EQ(decodeJpegBytes(emptyScansJpeg(512, 301)), ImageDecoderError);
    EXPECT_EQ(decodeJpegBytes(emptyScansJpeg(512, 1000)), ImageDecoderError);
}

TEST(CostlyJpeg, AProgressiveImageNeedingMoreThanTheLibraryMayUseIsADecoderError) {
    // 16384 × 16384 grey is an image of accepted size, but its coefficients take 512 MiB:
    // refused before a scan is read, however few scans it has.
    ASSERT_NE(checkedImageBytes(16384, 16384, 1), 0u);
    EXPECT_EQ(decodeJpegBytes(emptyScansJpeg(16384, 2)), ImageDecoderError);
    EXPECT_EQ(decodeJpegBytes(emptyScansJpeg(16384, 1000)), ImageDecoderError);
}

// GIF allocations counted on the library's allocator slots.
class CostlyGif : public ::testing::Test {
protected:
    void SetUp() override {
        saved = gifAllocator;
        allocations = reallocations = 0;
        largest = 0;
        gifAllocator = {countAllocate, countReallocate, gifHeapRelease};
    }
    void TearDown() override { gifAllocator = saved; }

    static void* countAllocate(size_t bytes) {
        ++allocations;
        largest = std::max(largest, bytes);
        return gifHeapAllocate(bytes);
    }
    static void* countReallocate(void* block, size_t bytes) {
        ++reallocations;
        return gifHeapReallocate(block, bytes);
    }

    // A 2 × 2 screen of background index 1 with the global table black, white.
    static Bytes screen() {
        Bytes b;
        b.data = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 1, 0, 0, 0, 0, 255, 255, 255};
        return b;
    }
    // A 2 × 2 image of indices 1, 0, 0, 1: codes clear, 1, 0, 0 of 3 bits, then 1 and end of 4.
    static void image(Bytes& b) {
        b.u8(0x2c).u16(0).u16(0).u16(2).u16(2).u8(0).u8(2);
        b.u8(3).u8(0x0c).u8(0x10).u8(0x05).u8(0);
    }
    static int decode(const Bytes& file, Image& out) { return decodeGif(file.data.data(), file.size(), out); }

    GifAllocatorSlots saved{};
    static inline long allocations = 0, reallocations = 0;
    static inline size_t largest = 0;
};

TEST_F(CostlyGif, HundredsOfThousandsOfEmptyExtensionsCostOnlyTheImage) {
    Bytes file = screen();
    for (int i = 0; i < 530000; ++i) file.u8(0x21).u8(0xfe).u8(0);
    image(file);
    Image decoded;
    ASSERT_EQ(decode(file.u8(0x3b), decoded), ImageOk);
    EXPECT_EQ(texel(decoded, 0, 0), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(texel(decoded, 1, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(allocations, 1);  // the image's indices
    EXPECT_EQ(largest, 4u);
    EXPECT_EQ(reallocations, 0);
}

TEST_F(CostlyGif, AnExtensionOfManySubBlocksIsSteppedOverWithoutKeepingIt) {
    Bytes file = screen();
    file.u8(0x21).u8(0xff);
    for (int i = 0; i < 100000; ++i) file.u8(255).fill(255, 'x');  // 25 MB of application data
    file.u8(0);
    image(file);
    Image decoded;
    ASSERT_EQ(decode(file.u8(0x3b), decoded), ImageOk);
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(largest, 4u);
    EXPECT_EQ(reallocations, 0);
}

TEST_F(CostlyGif, MillionsOfEmptyImagesStopAtTheFirst) {
    Bytes file = screen();
    for (int i = 0; i < 4000000; ++i) file.u8(0x2c).u16(0).u16(0).u16(0).u16(0).u8(0).u8(2).u8(0);
    Image decoded;
    // The first image covers nothing: the screen shows its background colour (index 1).
    ASSERT_EQ(decode(file.u8(0x3b), decoded), ImageOk);
    EXPECT_EQ(texel(decoded, 1, 1), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(allocations, 1);
    EXPECT_LE(largest, 1u);
}

TEST_F(CostlyGif, ExtensionsWithoutAnImageAreRefused) {
    Bytes file = screen();
    for (int i = 0; i < 530000; ++i) file.u8(0x21).u8(0xfe).u8(0);
    Image decoded;
    EXPECT_EQ(decode(file.u8(0x3b), decoded), ImageUnsupported);
    EXPECT_EQ(allocations, 0);
}

// Endless or non-regular files under an image name: refused before anything is read.
TEST(CostlyFiles, OnlyRegularFilesAreRead) {
    const std::string dir = testing_paths::makeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string zero = dir + "/zero.png", pipe = dir + "/pipe.png", folder = dir + "/folder.gif";
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    // A pipe nobody writes to: reading it would wait for ever.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    for (const std::string& path : {zero, pipe, folder}) {
        Image image;
        EXPECT_EQ(loadImage(path.c_str(), image), ImageCannotOpen) << path;
        EXPECT_TRUE(image.pixels.empty());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
