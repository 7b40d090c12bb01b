// Small files that would cost a lot: each is made here by a small generator and must give
// a clear result at once, in memory that follows the image rather than the file's
// structure. (Their time and memory are measured on `ppltool image info`, not here.)

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>

#include "image/gif_memory.h"
#include "image/image_readers.h"
#include "image/load_image.h"
#include "tests/image/image_test_support.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/test_paths.h"

using image_testing::Bytes;
using image_testing::emptyScansJpeg;
using image_testing::texel;

namespace {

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

// A PNG of a few dozen bytes: a 1 x 1 header, then a chunk claiming 2 GB with nothing behind
// it. libpng would allocate and zero the claimed length of most ancillary chunks before
// reading them (its size check only warns).
std::vector<uint8_t> pngClaimingAHugeChunk(const char* type) {
    Bytes b;
    b.u8(137).u8(80).u8(78).u8(71).u8(13).u8(10).u8(26).u8(10);
    b.u8(0).u8(0).u8(0).u8(13).text("IHDR").u8(0).u8(0).u8(0).u8(1).u8(0).u8(0).u8(0).u8(1).u8(8).u8(2).u8(0).u8(0).u8(0);
    const uint32_t crc = uint32_t(crc32(0, b.data.data() + 12, 17));
    b.u8(crc >> 24).u8(crc >> 16 & 255).u8(crc >> 8 & 255).u8(crc & 255);
    b.u8(0x7f).u8(0xff).u8(0xff).u8(0xf0).text(type).text("palette").u8(0).u8(8);
    return b.fill(62 - b.size(), 1).data;
}

// Decoded in a child, which tells by its exit status: 0 an error in the data within a few
// megabytes of memory, 1 more memory than that, 2 another result.
TEST(CostlyPng, AChunkClaimingGigabytesTakesNoMemory) {
    for (const char* type : {"sPLT", "tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "eXIf", "prVt", "iCCP"}) {
        SCOPED_TRACE(type);
        const std::vector<uint8_t> file = pngClaimingAHugeChunk(type);
        ASSERT_EQ(file.size(), 62u);
        const auto work = [&] {
            rusage before {}, after {};
            getrusage(RUSAGE_SELF, &before);
            Image image;
            const int result = decodePng(file.data(), file.size(), image);
            getrusage(RUSAGE_SELF, &after);
            if (after.ru_maxrss - before.ru_maxrss > 16 * 1024) return 1;  // kilobytes
            return result == ImageDecoderError ? 0 : 2;
        };
        EXPECT_STATUS_UNDER_ADDRESS_LIMIT(address_space::Limit{uint64_t(3) << 30}, work, 0);
    }
}

// GIF allocations counted on the library's allocator slots.
class CostlyGif : public ::testing::Test {
protected:
    void SetUp() override {
        saved = gifAllocator;
        allocations = 0;
        largest = 0;
        gifAllocator = {countAllocate, gifHeapRelease};
    }
    void TearDown() override { gifAllocator = saved; }

    static void* countAllocate(size_t bytes) {
        ++allocations;
        largest = std::max(largest, bytes);
        return gifHeapAllocate(bytes);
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
    static inline long allocations = 0;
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

// 31 bytes claiming a 16383 x 16383 picture: as RGB texels far over the decoded-size limit,
// refused before anything is allocated, whether the screen claims as much or one texel.
TEST_F(CostlyGif, AClaimedPictureOverTheLimitIsRefusedBeforeAnyAllocation) {
    for (const unsigned screenSide : {16383u, 1u}) {
        SCOPED_TRACE(screenSide);
        Bytes file;
        file.text("GIF89a").u16(screenSide).u16(screenSide).u8(0).u8(0).u8(0);
        file.u8(0x2c).u16(0).u16(0).u16(16383).u16(16383).u8(0x80).u8(0).u8(0).u8(0).u8(255).u8(255).u8(255);
        file.u8(2).u8(0);
        ASSERT_EQ(file.size(), 31u);
        Image decoded;
        EXPECT_EQ(decode(file, decoded), ImageUnsupported);
        EXPECT_EQ(allocations, 0);
    }
    // Within the limit, the same picture is allocated as the image needs it.
    Bytes fits;
    fits.text("GIF89a").u16(1000).u16(1000).u8(0).u8(0).u8(0);
    fits.u8(0x2c).u16(0).u16(0).u16(1000).u16(1000).u8(0x80).u8(0).u8(0).u8(0).u8(255).u8(255).u8(255);
    fits.u8(2).u8(0).u8(0x3b);
    Image decoded;
    EXPECT_EQ(decode(fits, decoded), ImageOk);
    EXPECT_EQ(largest, 1000u * 1000u);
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
