/*
 * Checks the PNG and JPEG readers and the PNG writer. Intact pictures are mostly read by path
 * through readPng and readJpeg, while bytes damaged or built in memory go to decodePng and
 * decodeJpeg. The tests keep two failures apart: ImageUnsupported for data that is not of the
 * format or claims too large a size, and ImageDecoderError for data that is recognised but cannot
 * be decoded.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "image/image_readers.h"
#include "image/png_writer.h"
#include "tests/image/image_test_support.h"
#include "tests/support/test_paths.h"

using image_testing::Bytes;
using image_testing::fileBytes;
using image_testing::texel;

namespace {

std::string imagePath(const std::string& relative) { return testing_paths::testdata("images/" + relative); }

struct ComponentsCase {
    const char* file;
    int components;
};

class PngComponents : public ::testing::TestWithParam<ComponentsCase> {};

TEST_P(PngComponents, EveryVariantBecomesEightBitRgbOrRgba) {
    Image image;
    ASSERT_EQ(readPng(imagePath(GetParam().file).c_str(), image), ImageOk);
    EXPECT_EQ(image.components, GetParam().components);
    // Rows are packed without padding, and the buffer holds a single level.
    EXPECT_EQ(image.pixels.size(), size_t(image.width) * image.height * image.components);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngComponents,
    ::testing::Values(ComponentsCase{"png/pngsuite/basn0g08.png", 3},   // grey
                      ComponentsCase{"png/pngsuite/basn4a08.png", 4},   // grey with alpha
                      ComponentsCase{"png/pngsuite/basn3p08.png", 3},   // palette
                      ComponentsCase{"png/pngsuite/tp1n3p08.png", 4},   // palette with tRNS
                      ComponentsCase{"png/pngsuite/basn6a16.png", 4},   // 16-bit RGBA
                      ComponentsCase{"png/pngsuite/bgwn6a08.png", 3},   // alpha blended over bKGD
                      ComponentsCase{"png/pngsuite/basi0g01.png", 3}),  // 1-bit, interlaced
    [](const ::testing::TestParamInfo<ComponentsCase>& param) {
        // gtest allows no slash or dot in a case name, so this drops the 13 characters of
        // "png/pngsuite/" and the 4 of ".png": the 25 characters of the first path leave basn0g08.
        const std::string file = param.param.file;
        return file.substr(13, file.size() - 17);
    });

TEST(PngReader, OneBitGreyGivesZeroAndFullTexels) {
    Image image;
    ASSERT_EQ(readPng(imagePath("png/pngsuite/basn0g01.png").c_str(), image), ImageOk);
    // A set bit must be scaled to 255; merely unpacking it would leave 1.
    for (size_t i = 0; i < image.pixels.size(); ++i) ASSERT_TRUE(image.pixels.data()[i] == 0 || image.pixels.data()[i] == 255);
}

TEST(PngReader, NotAPngTruncatedAndBrokenFiles) {
    Image image;
    std::vector<uint8_t> jpeg, png;
    ASSERT_TRUE(fileBytes(imagePath("jpeg/pillow_hopper.jpg"), jpeg));
    ASSERT_TRUE(fileBytes(imagePath("png/pngsuite/basn2c08.png"), png));
    EXPECT_EQ(decodePng(jpeg.data(), jpeg.size(), image), ImageUnsupported);
    // The front half keeps the signature, so the data is still recognised as PNG and fails later,
    // in decoding.
    png.resize(png.size() / 2);
    EXPECT_EQ(decodePng(png.data(), png.size(), image), ImageDecoderError);
    EXPECT_TRUE(image.pixels.empty());
    // Eight bytes are exactly the signature, enough to recognise the format; seven are not.
    EXPECT_EQ(decodePng(png.data(), 8, image), ImageDecoderError);
    EXPECT_EQ(decodePng(png.data(), 7, image), ImageUnsupported);
}

// A PNG of a signature and an IHDR chunk claiming the given size.
std::vector<uint8_t> headerOnlyPng(uint32_t width, uint32_t height) {
    // Type and body are built apart from the length because the checksum covers only these two.
    Bytes chunk;
    chunk.text("IHDR");
    // PNG stores numbers with the high byte first, the reverse of what Bytes::u32 writes.
    for (uint32_t v : {width, height}) chunk.u8(v >> 24).u8(v >> 16 & 255).u8(v >> 8 & 255).u8(v & 255);
    // Depth 8, colour type 2 (RGB), then the standard compression and filter methods and no
    // interlacing.
    chunk.u8(8).u8(2).u8(0).u8(0).u8(0);
    // A correct checksum leaves the claimed size as the reason for a refusal.
    const uLong crc = crc32(0, chunk.data.data(), uInt(chunk.size()));
    Bytes png;
    // The length 13 counts the body only: two sizes of 4 bytes and five single bytes, without the
    // type.
    png.u8(0x89).text("PNG\r\n\x1a\n").u8(0).u8(0).u8(0).u8(13).append(chunk.data);
    png.u8(unsigned(crc >> 24)).u8(unsigned(crc >> 16 & 255)).u8(unsigned(crc >> 8 & 255)).u8(unsigned(crc & 255));
    return png.data;
}

TEST(PngReader, OversizedHeadersAreRefusedBeforeDecoding) {
    Image image;
    const std::vector<uint8_t> wide = headerOnlyPng(16385, 1);
    EXPECT_EQ(decodePng(wide.data(), wide.size(), image), ImageUnsupported);
    const std::vector<uint8_t> huge = headerOnlyPng(0x7fffffff, 0x7fffffff);
    EXPECT_EQ(decodePng(huge.data(), huge.size(), image), ImageUnsupported);
    // The counterpart with an acceptable size: it gets past the limit and fails only for want of
    // data, which shows that the two refusals above come from the size.
    const std::vector<uint8_t> fits = headerOnlyPng(16, 16);  // then ends: no image data
    EXPECT_EQ(decodePng(fits.data(), fits.size(), image), ImageDecoderError);
}

TEST(PngWriter, WritesWhatTheReaderReadsBackAndReplacesAtomically) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string path = dir + "/out.png";
    // Twelve bytes fit both shapes written below, 2 * 2 * 3 and 3 * 1 * 4. The second write
    // replaces the first, so reading back width 3 and four components shows that the new file took
    // its place.
    const uint8_t texels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::string error;
    ASSERT_TRUE(writePng(path, texels, 2, 2, 3, error)) << error;
    ASSERT_TRUE(writePng(path, texels, 3, 1, 4, error)) << error;
    Image image;
    ASSERT_EQ(readPng(path.c_str(), image), ImageOk);
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.components, 4);
    EXPECT_EQ(0, std::memcmp(image.pixels.data(), texels, sizeof texels));
    EXPECT_FALSE(writePng(dir + "/missing/out.png", texels, 2, 2, 3, error));
    // One entry means that only out.png is left, with no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    std::filesystem::remove_all(dir);
}

// Unlike the PNG reader, which widens grey to three components, this one keeps grey as one.
TEST(JpegReader, GreyHasOneComponentColourThree) {
    Image grey, colour;
    ASSERT_EQ(readJpeg(imagePath("jpeg/pillow_hopper_gray.jpg").c_str(), grey), ImageOk);
    EXPECT_EQ(grey.components, 1);
    ASSERT_EQ(readJpeg(imagePath("jpeg/pillow_hopper.jpg").c_str(), colour), ImageOk);
    EXPECT_EQ(colour.components, 3);
    EXPECT_EQ(colour.width, 128u);
}

// By default libjpeg ends the process on a fatal error, so each failure here must come back as a
// result code. One image serves all the calls, and the last shows that earlier failures do not
// spoil a later decode.
TEST(JpegReader, CorruptDataIsAnErrorAndTheProgramGoesOn) {
    Image image;
    // A start-of-image marker and then nothing a JPEG holds.
    const std::vector<uint8_t> junk = {0xff, 0xd8, 0xff, 0x01, 0x00, 0x00, 0x12};
    EXPECT_EQ(decodeJpeg(junk.data(), junk.size(), image), ImageDecoderError);
    // 12-bit samples, which this libjpeg build cannot decode.
    EXPECT_EQ(readJpeg(imagePath("jpeg/ljt_monkey12.jpg").c_str(), image), ImageDecoderError);
    // A frame header with a zero-sized component table.
    std::vector<uint8_t> broken, png;
    ASSERT_TRUE(fileBytes(imagePath("jpeg/pillow_hopper.jpg"), broken));
    ASSERT_TRUE(fileBytes(imagePath("png/pngsuite/basn2c08.png"), png));
    // Looks for the baseline frame header, 0xff 0xc0, from behind the two-byte start marker. The
    // component count is at offset 9, after marker (2), length (2), precision (1), height (2) and
    // width (2).
    for (size_t i = 2; i + 1 < broken.size(); ++i)
        if (broken[i] == 0xff && broken[i + 1] == 0xc0) {
            broken[i + 9] = 0;  // number of components
            break;
        }
    EXPECT_EQ(decodeJpeg(broken.data(), broken.size(), image), ImageDecoderError);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(decodeJpeg(png.data(), png.size(), image), ImageUnsupported);
    EXPECT_EQ(readJpeg("/nonexistent.jpg", image), ImageCannotOpen);
    // And decoding still works afterwards.
    EXPECT_EQ(readJpeg(imagePath("jpeg/pillow_hopper.jpg").c_str(), image), ImageOk);
}

// libjpeg treats a premature end as a warning and fills in the rest, so half a file still gives
// all 128 rows, where half a PNG is an error.
TEST(JpegReader, TruncatedFileStillDecodesWithAWarning) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fileBytes(imagePath("jpeg/pillow_hopper.jpg"), bytes));
    bytes.resize(bytes.size() / 2);
    Image image;
    ASSERT_EQ(decodeJpeg(bytes.data(), bytes.size(), image), ImageOk);
    EXPECT_EQ(image.height, 128u);
}

TEST(JpegReader, OversizedFrameIsRefused) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fileBytes(imagePath("jpeg/pillow_hopper.jpg"), bytes));
    for (size_t i = 2; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xff && bytes[i + 1] == 0xc0) {
            // Offset 5 is the high byte of the height. The low byte stays 0x80 from the 128 rows,
            // which makes 20608.
            bytes[i + 5] = 0x50;  // height 0x5080: over 16384
            break;
        }
    Image image;
    EXPECT_EQ(decodeJpeg(bytes.data(), bytes.size(), image), ImageUnsupported);
}

}  // namespace
