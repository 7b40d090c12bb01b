// Real third-party files decoded by our readers and by independent decoders: stb_image
// (PNG, TGA, BMP, GIF) and libsquish (DDS) at test time, and ImageMagick 6.9.11 for the
// files stb cannot read (hashes of its output, taken once, below).

#include <gtest/gtest.h>

#include <squish.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "image/dxt_decode.h"
#include "image/image_readers.h"
#include "image/mip_chain.h"
#include "image/load_image.h"
#include "tests/image/image_test_support.h"
#include "tests/support/test_paths.h"

using namespace image_testing;

namespace {

std::string imagePath(const std::string& relative) { return testing_paths::testdata("images/" + relative); }

// Largest difference per component between our texels and the reference's; `shift`
// compares only the high bits (5-bit channels that we expand by shifting alone).
int maxDifference(const Image& ours, const std::vector<uint8_t>& reference, int components, int shift = 0) {
    int worst = 0;
    const size_t texels = size_t(ours.width) * ours.height;
    for (size_t i = 0; i < texels; ++i)
        for (int c = 0; c < components; ++c) {
            const int a = ours.pixels.data()[i * ours.components + c] >> shift;
            const int b = reference[i * ours.components + c] >> shift;
            worst = std::max(worst, std::abs(a - b));
        }
    return worst;
}

struct StbCase {
    const char* file;
    int componentsCompared;  // stb may drop alpha our reader keeps (16-bit TGA)
    int shift;               // 3 where 5-bit channels are expanded differently
};

class StbReference : public ::testing::TestWithParam<StbCase> {};

TEST_P(StbReference, DecodesToTheSameTexels) {
    const StbCase& c = GetParam();
    Image image;
    ASSERT_EQ(loadImage(imagePath(c.file).c_str(), image), ImageOk);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fileBytes(imagePath(c.file), bytes));
    int width = 0, height = 0;
    const std::vector<uint8_t> reference = stbDecode(bytes, image.components, width, height);
    ASSERT_FALSE(reference.empty());
    ASSERT_EQ(uint32_t(width), image.width);
    ASSERT_EQ(uint32_t(height), image.height);
    EXPECT_EQ(maxDifference(image, reference, c.componentsCompared, c.shift), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tga, StbReference,
    ::testing::Values(StbCase{"tga/pillow_cross_scan_line.tga", 3, 0}, StbCase{"tga/pillow_la_tl_rle.tga", 4, 0},
                      StbCase{"tga/pillow_rgba16.tga", 3, 3}, StbCase{"tga/pillow_tga_id_field.tga", 3, 0},
                      StbCase{"tga/truevision_cbw8.tga", 3, 0}, StbCase{"tga/truevision_ccm8.tga", 3, 3},
                      StbCase{"tga/truevision_ctc24.tga", 3, 0}, StbCase{"tga/truevision_ucm8.tga", 3, 3},
                      StbCase{"tga/truevision_utc16.tga", 3, 3}, StbCase{"tga/truevision_utc24.tga", 3, 0},
                      StbCase{"tga/truevision_utc32.tga", 4, 0},
                      StbCase{"tga/pillow-200x32/200x32_l_bl_raw.tga", 3, 0},
                      StbCase{"tga/pillow-200x32/200x32_l_bl_rle.tga", 3, 0},
                      StbCase{"tga/pillow-200x32/200x32_l_tl_raw.tga", 3, 0},
                      StbCase{"tga/pillow-200x32/200x32_l_tl_rle.tga", 3, 0},
                      StbCase{"tga/pillow-200x32/200x32_p_bl_raw.tga", 3, 0},
                      StbCase{"tga/pillow-200x32/200x32_p_bl_rle.tga", 3, 0},
                      StbCase{"tga/pillow-200x32/200x32_p_tl_raw.tga", 3, 0},
                      StbCase{"tga/pillow-200x32/200x32_p_tl_rle.tga", 3, 0},
                      StbCase{"tga/pillow-200x32/200x32_rgb_bl_raw.tga", 3, 0},
                      StbCase{"tga/pillow-200x32/200x32_rgb_bl_rle.tga", 3, 0},
                      StbCase{"tga/pillow-200x32/200x32_rgb_tl_raw.tga", 3, 0},
                      StbCase{"tga/pillow-200x32/200x32_rgb_tl_rle.tga", 3, 0},
                      StbCase{"tga/pillow-200x32/200x32_rgba_bl_raw.tga", 4, 0},
                      StbCase{"tga/pillow-200x32/200x32_rgba_bl_rle.tga", 4, 0},
                      StbCase{"tga/pillow-200x32/200x32_rgba_tl_raw.tga", 4, 0},
                      StbCase{"tga/pillow-200x32/200x32_rgba_tl_rle.tga", 4, 0}));

INSTANTIATE_TEST_SUITE_P(
    Bmp, StbReference,
    ::testing::Values(StbCase{"bmp/pillow_hopper.bmp", 3, 0}, StbCase{"bmp/bmpsuite-g/pal1.bmp", 3, 0},
                      StbCase{"bmp/bmpsuite-g/pal1bg.bmp", 3, 0}, StbCase{"bmp/bmpsuite-g/pal1wb.bmp", 3, 0},
                      StbCase{"bmp/bmpsuite-g/pal4.bmp", 3, 0}, StbCase{"bmp/bmpsuite-g/pal8-0.bmp", 3, 0},
                      StbCase{"bmp/bmpsuite-g/pal8.bmp", 3, 0}, StbCase{"bmp/bmpsuite-g/pal8nonsquare.bmp", 3, 0},
                      StbCase{"bmp/bmpsuite-g/pal8os2.bmp", 3, 0}, StbCase{"bmp/bmpsuite-g/pal8topdown.bmp", 3, 0},
                      StbCase{"bmp/bmpsuite-g/pal8v4.bmp", 3, 0}, StbCase{"bmp/bmpsuite-g/pal8v5.bmp", 3, 0},
                      StbCase{"bmp/bmpsuite-g/pal8w124.bmp", 3, 0}, StbCase{"bmp/bmpsuite-g/pal8w125.bmp", 3, 0},
                      StbCase{"bmp/bmpsuite-g/pal8w126.bmp", 3, 0}, StbCase{"bmp/bmpsuite-g/rgb24.bmp", 3, 0},
                      StbCase{"bmp/bmpsuite-q/pal1p1.bmp", 3, 0}));

INSTANTIATE_TEST_SUITE_P(Gif, StbReference,
                         ::testing::Values(StbCase{"gif/giflib_solid2.gif", 3, 0},
                                           StbCase{"gif/giflib_treescap-interlaced.gif", 3, 0},
                                           StbCase{"gif/giflib_treescap.gif", 3, 0},
                                           StbCase{"gif/giflib_wedge.gif", 3, 0},
                                           StbCase{"gif/imagegif_interlaced.gif", 3, 0}));

uint64_t fnv1a(const uint8_t* bytes, size_t count) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

struct HashCase {
    const char* file;
    uint64_t hash;  // FNV-1a 64 of `convert FILE -depth 8 rgb:-` (gray:- for grey JPEGs)
};

class ImageMagickReference : public ::testing::TestWithParam<HashCase> {};

TEST_P(ImageMagickReference, DecodesToTheSameTexels) {
    Image image;
    ASSERT_EQ(loadImage(imagePath(GetParam().file).c_str(), image), ImageOk);
    EXPECT_EQ(fnv1a(image.pixels.data(), image.pixels.size()), GetParam().hash);
}

INSTANTIATE_TEST_SUITE_P(
    RunLengthAndPaletteBmp, ImageMagickReference,
    ::testing::Values(HashCase{"bmp/pillow_hopper_rle8.bmp", 0x58db4cc52577905cull},
                      HashCase{"bmp/bmpsuite-g/pal8rle.bmp", 0x4598e7515a0f7954ull},
                      HashCase{"bmp/bmpsuite-g/pal4rle.bmp", 0x7442826ad2154b09ull},
                      HashCase{"bmp/bmpsuite-g/rgb24pal.bmp", 0x7cd8f819ae69b2afull},
                      HashCase{"bmp/bmpsuite-q/pal8offs.bmp", 0x4598e7515a0f7954ull},
                      HashCase{"bmp/bmpsuite-q/rgb24largepal.bmp", 0x7cd8f819ae69b2afull}));

INSTANTIATE_TEST_SUITE_P(Pcx, ImageMagickReference,
                         ::testing::Values(HashCase{"pcx/kimageformats_rgb.pcx", 0xadf02befa235452eull},
                                           HashCase{"pcx/pillow_odd_stride.pcx", 0x63b17ce546e8786dull},
                                           HashCase{"pcx/sail_bpp8-indexed.pcx", 0xd267b2fc772f0625ull},
                                           HashCase{"pcx/zigimg_test-bpp24.pcx", 0x8152af39341aa7caull},
                                           HashCase{"pcx/zigimg_test-bpp8.pcx", 0xe9fb4f6f154661bcull}));

// The same libjpeg decodes for both, so these are exact; the broken files among them
// only warn (extra bytes, a premature end) and still decode.
INSTANTIATE_TEST_SUITE_P(
    Jpeg, ImageMagickReference,
    ::testing::Values(HashCase{"jpeg/broken_pillow_junk_jpeg_header.jpg", 0x16e357d2dd4225c9ull},
                      HashCase{"jpeg/broken_pillow_truncated_app14.jpg", 0x817cba73bf3421eaull},
                      HashCase{"jpeg/broken_pillow_truncated_jpeg.jpg", 0xcba2e08bd6dd3e8cull},
                      HashCase{"jpeg/ljt_testimgari.jpg", 0x0cc30ec4defc0ec6ull},
                      HashCase{"jpeg/ljt_testimggray.jpg", 0xcb1ba6e70f96b844ull},
                      HashCase{"jpeg/ljt_testimgint.jpg", 0x0cc30ec4defc0ec6ull},
                      HashCase{"jpeg/ljt_testimgp.jpg", 0x0cc30ec4defc0ec6ull},
                      HashCase{"jpeg/ljt_testorig.jpg", 0x6636942c099383b0ull},
                      HashCase{"jpeg/pillow_app13-multiple.jpg", 0x1b74a522de93eb83ull},
                      HashCase{"jpeg/pillow_hopper.jpg", 0x7f9673b5bd70bde5ull},
                      HashCase{"jpeg/pillow_hopper_16bit_qtables.jpg", 0x1bb8c1420a7633bcull},
                      HashCase{"jpeg/pillow_hopper_gray.jpg", 0xbd9561c77d7c20f8ull},
                      HashCase{"jpeg/pillow_icc-after-SOF.jpg", 0x1fc05eb337858375ull},
                      HashCase{"jpeg/sail_bpp24-rgb.jpeg", 0xae35c2e79ed8cce5ull},
                      HashCase{"jpeg/sail_bpp24-ycbcr.420.jpeg", 0x75ebfbd9c7caf212ull},
                      HashCase{"jpeg/sail_bpp24-ycbcr.422.jpeg", 0x9d3ed449f25b28a5ull},
                      HashCase{"jpeg/sail_bpp24-ycbcr.444.jpeg", 0x424889422e0e5c65ull},
                      HashCase{"jpeg/sail_bpp24-ycbcr.comment.iccp.jpeg", 0xe4bacb1045978dc5ull},
                      HashCase{"jpeg/sail_bpp24-ycbcr.progressive.jpeg", 0x424889422e0e5c65ull},
                      HashCase{"jpeg/sail_bpp8-grayscale.comment.iccp.jpeg", 0x494bd57d2c24ccc5ull},
                      // An Adobe CMYK file: libjpeg gives its inverted ink values as stored,
                      // four components; the hash is of 255 minus `convert FILE cmyk:-`.
                      HashCase{"jpeg/pillow_pil_sample_cmyk.jpg", 0xc7590ff6e42ca6beull}));

// Files that hold one picture in two storage orders or header variants.
struct SamePicture {
    const char* file;
    const char* sameAs;
};

class EquivalentFiles : public ::testing::TestWithParam<SamePicture> {};

TEST_P(EquivalentFiles, DecodeAlike) {
    Image a, b;
    ASSERT_EQ(loadImage(imagePath(GetParam().file).c_str(), a), ImageOk);
    ASSERT_EQ(loadImage(imagePath(GetParam().sameAs).c_str(), b), ImageOk);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    EXPECT_EQ(0, std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size()));
}

INSTANTIATE_TEST_SUITE_P(
    HeaderVariants, EquivalentFiles,
    ::testing::Values(SamePicture{"bmp/bmpsuite-q/pal8os2v2.bmp", "bmp/bmpsuite-g/pal8os2.bmp"},
                      SamePicture{"bmp/bmpsuite-g/pal8os2.bmp", "bmp/bmpsuite-g/pal8.bmp"},
                      SamePicture{"bmp/bmpsuite-g/pal8topdown.bmp", "bmp/bmpsuite-g/pal8.bmp"},
                      SamePicture{"tga/pillow-200x32/200x32_rgba_bl_rle.tga", "tga/pillow-200x32/200x32_rgba_tl_raw.tga"},
                      SamePicture{"tga/truevision_ctc24.tga", "tga/truevision_utc24.tga"}));

// PNG: stb_image gives the stored samples; our reader also applies the file's gamma for
// a 2.2 display and blends over a bKGD colour, as libpng does. The test models both and
// allows a step of rounding.
struct PngChunks {
    double gamma = 0;
    bool hasBackground = false;
    uint32_t background[3] = {};
    uint8_t colourType = 0, bitDepth = 0;
    std::vector<uint8_t> palette;
};

uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

PngChunks readChunks(const std::vector<uint8_t>& bytes) {
    PngChunks chunks;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = bigEndian32(&bytes[at]);
        const std::string type(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8);
        const uint8_t* body = &bytes[at + 8];
        if (at + 12 + length > bytes.size()) break;
        if (type == "IHDR") {
            chunks.bitDepth = body[8];
            chunks.colourType = body[9];
        } else if (type == "gAMA") {
            chunks.gamma = bigEndian32(body) / 100000.0;
        } else if (type == "PLTE") {
            chunks.palette.assign(body, body + length);
        } else if (type == "bKGD") {
            chunks.hasBackground = true;
            for (int c = 0; c < 3; ++c) {
                if (chunks.colourType == 3) {
                    chunks.background[c] = chunks.palette[body[0] * 3 + c];
                } else {
                    const int index = (chunks.colourType == 0 || chunks.colourType == 4) ? 0 : c;
                    const uint32_t value = uint32_t(body[2 * index]) << 8 | body[2 * index + 1];
                    // Low depths scaled to 8 bits as the expansion does.
                    chunks.background[c] =
                        chunks.bitDepth < 8 ? value * 255 / ((1u << chunks.bitDepth) - 1) : value;
                }
            }
        }
        at += 12 + length;
    }
    return chunks;
}

class PngSuite : public ::testing::TestWithParam<std::string> {};

const std::string NoFilesListed = "NoFilesListed.png";

TEST_P(PngSuite, DecodesLikeAnIndependentDecoderWithGammaAndBackground) {
    ASSERT_NE(GetParam(), NoFilesListed) << "no PngSuite files in " << imagePath("png/pngsuite");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fileBytes(imagePath("png/pngsuite/" + GetParam()), bytes));
    Image image;
    ASSERT_EQ(decodePng(bytes.data(), bytes.size(), image), ImageOk);
    const PngChunks chunks = readChunks(bytes);
    const bool sourceAlpha = chunks.colourType == 4 || chunks.colourType == 6;
    // The model starts from stb's samples at the file's precision (16 bits when it has them).
    int width = 0, height = 0, channels = 0;
    std::vector<double> reference;
    if (chunks.bitDepth == 16) {
        stbi_us* samples = stbi_load_16_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4);
        ASSERT_NE(samples, nullptr);
        for (size_t i = 0; i < size_t(width) * height * 4; ++i) reference.push_back(samples[i] / 65535.0);
        stbi_image_free(samples);
    } else {
        for (uint8_t sample : stbDecode(bytes, 4, width, height)) reference.push_back(sample / 255.0);
    }
    ASSERT_EQ(uint32_t(width), image.width);
    ASSERT_EQ(uint32_t(height), image.height);
    // Alpha (from an alpha channel or tRNS) survives unless a background takes it.
    const bool hasTransparency = sourceAlpha || bytes.end() != std::search(bytes.begin(), bytes.end(),
                                                                          std::begin("tRNS"), std::end("tRNS") - 1);
    EXPECT_EQ(image.components, hasTransparency && !chunks.hasBackground ? 4 : 3);

    const bool corrects = chunks.gamma > 0 && std::abs(chunks.gamma * 2.2 - 1.0) >= 0.05;
    const double exponent = corrects ? 1.0 / (chunks.gamma * 2.2) : 1.0;
    // libpng corrects 16-bit samples before stripping them and blends at 8-bit precision,
    // so near black (where the gamma curve is steep) its steps are coarse: a texel
    // matches when it is two steps off at most, or within 0.005 of the model in linear light.
    int mismatches = 0;
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const double* ref = &reference[i * 4];
        const uint8_t* ours = image.pixels.data() + i * image.components;
        const double alpha = ref[3];
        for (int c = 0; c < 3; ++c) {
            double linear = ref[c];
            const double background = chunks.background[c] / (chunks.bitDepth == 16 ? 65535.0 : 255.0);
            if (chunks.hasBackground) linear = alpha * linear + (1 - alpha) * background;
            const double expected = 255.0 * std::pow(linear, exponent);
            const double oursLinear = std::pow(ours[c] / 255.0, 1.0 / exponent);
            if (std::abs(expected - ours[c]) > 2.0 && std::abs(oursLinear - linear) > 0.005) ++mismatches;
        }
        // Alpha is not gamma corrected; 16-bit samples keep their high byte.
        const long expectedAlpha = chunks.bitDepth == 16 ? std::lround(ref[3] * 65535.0) >> 8 : std::lround(ref[3] * 255.0);
        if (image.components == 4 && expectedAlpha != ours[3]) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}

// The suite's valid files (the x*.png ones are broken on purpose). Listing runs while the tests
// are registered, where a failure cannot be reported: a folder that is missing or holds no
// files gives the one case NoFilesListed, which fails, rather than no cases at all.
std::vector<std::string> pngSuiteFiles() {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry :
         std::filesystem::directory_iterator(testing_paths::testdataUnchecked("images/png/pngsuite"), missing)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && name[0] != 'x') names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    if (names.empty()) names.push_back(NoFilesListed);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Valid, PngSuite, ::testing::ValuesIn(pngSuiteFiles()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             return param.param.substr(0, param.param.size() - 4);
                         });

// DDS: libsquish decodes the blocks too, but widens 5-6-5 colours by replicating high
// bits where ours (like the hardware of the files' time) only shifts: a few steps apart.
class DdsFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(DdsFiles, EveryLevelDecodesLikeLibsquish) {
    Image image;
    ASSERT_EQ(loadImage(imagePath(GetParam()).c_str(), image), ImageOk);
    const Image compressed = image_testing::copyOf(image);
    ASSERT_EQ(decompressImage(image), ImageOk);
    const int flags = compressed.compression() == CompressionDxt1   ? squish::kDxt1
                      : compressed.compression() == CompressionDxt3 ? squish::kDxt3
                                                                    : squish::kDxt5;
    uint32_t w = image.width, h = image.height;
    size_t blocks = 0, texels = 0;
    for (uint32_t level = 0; level < (image.hasMipChain() ? image.levels : 1); ++level) {
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        squish::DecompressImage(rgba.data(), int(w), int(h), compressed.pixels.data() + blocks, flags);
        int worst = 0;
        for (size_t i = 0; i < size_t(w) * h; ++i)
            for (int c = 0; c < image.components; ++c)
                worst = std::max(worst, std::abs(int(rgba[i * 4 + c]) -
                                                 image.pixels.data()[(texels + i) * image.components + c]));
        EXPECT_LE(worst, 15) << "level " << level;  // DXT3 alpha: 240 against 255
        blocks += levelBytes(w, h, image.components, compressed.compression());
        texels += size_t(w) * h;
        w = nextMipSide(w);
        h = nextMipSide(h);
    }
}

INSTANTIATE_TEST_SUITE_P(Compressed, DdsFiles,
                         ::testing::Values("dds/gli_kueken7_rgba_dxt1_unorm.dds", "dds/gli_kueken7_rgba_dxt5_unorm.dds",
                                           "dds/gli_test_dxt5_16x16.dds", "dds/kimageformats_rgba_bc2.dds",
                                           "dds/pillow_dxt1-rgb-4bbp-noalpha_MipMaps-1.dds",
                                           "dds/pillow_dxt3-argb-8bbp-explicitalpha_MipMaps-1.dds",
                                           "dds/pillow_dxt5-argb-8bbp-interpolatedalpha_MipMaps-1.dds",
                                           "dds/pillow_dxt5-colorblock-alpha-issue-4142.dds"));

}  // namespace
