// Images that do not fit in memory: each reader, and the file step before them, says so with
// its own result (not "unsupported" or "an error in the data"), leaves the image empty and the
// process able to go on. Each file is small and sound, and decodes without the limit; under a
// limit of a few megabytes more than the process holds, its texels cannot be had.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "image/dxt_decode.h"
#include "image/image_filters.h"
#include "image/image_readers.h"
#include "image/load_image.h"
#include "image/resample.h"
#include "tests/image/image_test_support.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/test_paths.h"

using image_testing::Bytes;

namespace {

constexpr unsigned Side = 4096;  // 48 MB of RGB texels; 16 MB of palette indices or grey
constexpr uint64_t Headroom = uint64_t(4) << 20;

uint32_t bigEndian(uint32_t v) { return (v >> 24) | (v >> 8 & 0xff00) | (v << 8 & 0xff0000) | (v << 24); }

// A Side x Side PNG of black RGB texels: the rows (a filter byte, then zeros) deflated.
std::vector<uint8_t> blackPng() {
    std::vector<uint8_t> raw(size_t(Side) * (1 + 3 * Side), 0);
    std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9);
    packed.resize(packedSize);
    std::vector<uint8_t> png = {137, 80, 78, 71, 13, 10, 26, 10};
    const auto chunk = [&png](const char* type, const std::vector<uint8_t>& data) {
        const uint32_t length = bigEndian(uint32_t(data.size()));
        png.insert(png.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        const uint32_t crc = bigEndian(uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
        png.insert(png.end(), reinterpret_cast<const uint8_t*>(&crc), reinterpret_cast<const uint8_t*>(&crc) + 4);
    };
    const uint32_t side = bigEndian(Side);
    std::vector<uint8_t> header(13, 0);
    std::memcpy(header.data(), &side, 4);
    std::memcpy(header.data() + 4, &side, 4);
    header[8] = 8;  // bits
    header[9] = 2;  // RGB
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

// Raw DXT1 blocks: the file holds what the image takes, 8 MB.
std::vector<uint8_t> dxt1Dds() {
    Bytes b;
    b.text("DDS ").u32(124).u32(0x1007).u32(Side).u32(Side).u32(0).u32(0).u32(1).fill(44, 0);
    b.u32(32).u32(4).text("DXT1").fill(40, 0);
    return b.fill(size_t(Side) * Side / 2, 0x55).data;
}

// Run-length packets of 128 grey-blue texels.
std::vector<uint8_t> runLengthTga() {
    Bytes b;
    b.u8(0).u8(0).u8(10).u16(0).u16(0).u8(0).u16(0).u16(0).u16(Side).u16(Side).u8(24).u8(0);
    for (size_t done = 0; done < size_t(Side) * Side; done += 128) b.u8(0xff).u8(200).u8(100).u8(50);
    return b.data;
}

// RLE8: each row runs of 255 and the rest, then an end of line.
std::vector<uint8_t> runLengthBmp() {
    Bytes data;
    for (unsigned y = 0; y < Side; ++y) {
        for (unsigned x = 0; x < Side; x += 255) data.u8(std::min(255u, Side - x)).u8(1);
        data.u8(0).u8(0);
    }
    data.u8(0).u8(1);
    const uint32_t offset = 14 + 40 + 2 * 4;
    Bytes b;
    b.text("BM").u32(uint32_t(offset + data.size())).u32(0).u32(offset).u32(40);
    b.u32(Side).u32(Side).u16(1).u16(8).u32(1).u32(0).u32(0).u32(0).u32(2).u32(0);
    b.u32(0).u32(0x00ff0000);  // black, red
    return b.append(data.data).data;
}

// Runs of 63 texels of index 7.
std::vector<uint8_t> runLengthPcx() {
    Bytes b;
    b.u8(0x0a).u8(5).u8(1).u8(8).u16(0).u16(0).u16(Side - 1).u16(Side - 1);
    b.fill(65 - b.size(), 0).u8(1).u16(Side).fill(128 - 68, 0);
    for (unsigned y = 0; y < Side; ++y)
        for (unsigned x = 0; x < Side; x += 63) b.u8(0xc0 | std::min(63u, Side - x)).u8(7);
    return b.data;
}

// A screen and picture of Side x Side whose data is only a clear code and the end: every
// index 0, the first of the two colours.
std::vector<uint8_t> blankGif() {
    Bytes b;
    b.text("GIF89a").u16(Side).u16(Side).u8(0x80).u8(0).u8(0).u8(0).u8(0).u8(0).u8(255).u8(255).u8(255);
    b.u8(0x2c).u16(0).u16(0).u16(Side).u16(Side).u8(0);
    b.u8(2).u8(1).u8(0x2c).u8(0);  // code size 2; codes clear (4) and end (5) in 3 bits each
    return b.u8(0x3b).data;
}

struct FormatCase {
    const char* name;
    std::vector<uint8_t> (*make)();
    int (*decode)(const uint8_t*, size_t, Image&);
};

std::vector<uint8_t> progressiveJpeg() { return image_testing::emptyScansJpeg(Side, 2); }

class DecodeOutOfMemory : public testing::TestWithParam<FormatCase> {};

TEST_P(DecodeOutOfMemory, IsAnOutOfMemoryResult) {
    const FormatCase& c = GetParam();
    const std::vector<uint8_t> file = c.make();
    {
        Image image;
        ASSERT_EQ(c.decode(file.data(), file.size(), image), ImageOk) << "the file itself must be sound";
        ASSERT_EQ(image.width, Side);
    }
    // The child's exit status: the result, 100 when the image was left holding texels, 101
    // when a small image could not be decoded after it.
    const auto work = [&] {
        Image image;
        const int result = c.decode(file.data(), file.size(), image);
        if (!image.pixels.empty()) return 100;
        Image after;
        Bytes tiny;
        tiny.text("GIF89a").u16(2).u16(2).u8(0x80).u8(0).u8(0).u8(0).u8(0).u8(0).u8(255).u8(255).u8(255);
        tiny.u8(0x2c).u16(0).u16(0).u16(2).u16(2).u8(0).u8(2).u8(1).u8(0x2c).u8(0).u8(0x3b);
        if (decodeGif(tiny.data.data(), tiny.size(), after) != ImageOk) return 101;
        return result;
    };
    EXPECT_STATUS_UNDER_ADDRESS_LIMIT(address_space::Limit{Headroom}, work, ImageOutOfMemory);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeOutOfMemory,
                         testing::Values(FormatCase{"Dds", dxt1Dds, decodeDds}, FormatCase{"Tga", runLengthTga, decodeTga},
                                         FormatCase{"Bmp", runLengthBmp, decodeBmp}, FormatCase{"Pcx", runLengthPcx, decodePcx},
                                         FormatCase{"Png", blackPng, decodePng},
                                         FormatCase{"Jpeg", progressiveJpeg, decodeJpeg},
                                         FormatCase{"Gif", blankGif, decodeGif}),
                         [](const testing::TestParamInfo<FormatCase>& param) { return std::string(param.param.name); });

// The file step: bytes of a file that do not fit are the image's out-of-memory result too,
// whatever its format.
TEST(LoadImageOutOfMemory, AFileWhoseBytesDoNotFit) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string path = dir + "/large.tga";
    std::ofstream(path, std::ios::binary) << std::string(size_t(16) << 20, '\0');
    const auto work = [&] {
        Image image;
        return loadImage(path.c_str(), image);
    };
    EXPECT_STATUS_UNDER_ADDRESS_LIMIT(address_space::Limit{Headroom}, work, ImageOutOfMemory);
    std::filesystem::remove_all(dir);
}

// The steps an upload takes after the reader (normal maps, resampling, decoding DXT) fail as
// results too, the image left as it was, when their buffers cannot be had.
TEST(ImageStepsOutOfMemory, LeaveTheImageAsItWas) {
    Image grey;
    ASSERT_TRUE(grey.pixels.allocate(size_t(Side) * Side, true));
    grey.describeSingleLevel(Side, Side, 1);
    const std::vector<uint8_t> dds = dxt1Dds();
    Image blocks;
    ASSERT_EQ(decodeDds(dds.data(), dds.size(), blocks), ImageOk);
    enum { AsExpected = 0, NormalMapMade = 1, Resampled = 2, Decompressed = 3, Changed = 4 };
    const auto work = [&] {
        if (convertHeightToNormalMap(grey) != ImageNotApplicable) return int(NormalMapMade);
        if (resampleImage(grey, Side * 2, Side)) return int(Resampled);
        if (decompressImage(blocks) != ImageOutOfMemory) return int(Decompressed);
        if (grey.components != 1 || grey.width != Side || blocks.compression() != CompressionDxt1) return int(Changed);
        return int(AsExpected);
    };
    EXPECT_STATUS_UNDER_ADDRESS_LIMIT(address_space::Limit{Headroom}, work, AsExpected);
}

TEST(ImageResult, OutOfMemoryHasAMessageOfItsOwn) {
    EXPECT_STREQ(imageResultText(ImageOutOfMemory), "the image does not fit in memory");
    EXPECT_STRNE(imageResultText(ImageOutOfMemory), imageResultText(ImageUnsupported));
    EXPECT_STRNE(imageResultText(ImageOutOfMemory), imageResultText(ImageDecoderError));
}

}  // namespace
