// GIF and BMP files as ImageMagick writes them today, made by `convert` in the test and
// decoded by our readers and by stb_image. Each case also pins down what the tool wrote
// (the BMP header fields, the GIF block sequence), so a case cannot silently test another
// layout; the variants no tool here writes are made from its files by small byte edits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "image/load_image.h"
#include "tests/image/image_test_support.h"
#include "tests/support/test_paths.h"

using namespace image_testing;

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
unsigned le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
void putLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// "header 124, 16 bits, compression 3, masks f800 7e0 1f 0".
std::string bmpLayout(const std::vector<uint8_t>& b) {
    if (b.size() < 54) return "short";
    const uint32_t header = le32(b, 14), compression = le32(b, 30);
    char text[160];
    std::snprintf(text, sizeof text, "header %u, %u bits, compression %u", header, le16(b, 28), compression);
    std::string layout = text;
    const int masks = header >= 56 ? 4 : header == 52 || (header == 40 && compression == 3) ? 3 : 0;
    if (masks) layout += ", masks";
    for (int i = 0; i < masks; ++i) {
        std::snprintf(text, sizeof text, " %x", le32(b, 54 + 4 * size_t(i)));
        layout += text;
    }
    return layout;
}

struct GifBlock {
    uint8_t intro;  // ',' image, '!' extension, ';' trailer
    uint8_t label;  // of an extension
    size_t begin, end;
};

// Byte offset where the blocks start (behind the global table), and the blocks.
size_t gifBlocks(const std::vector<uint8_t>& b, std::vector<GifBlock>& blocks) {
    const size_t start = 13 + ((b[10] & 0x80) ? 3u << ((b[10] & 7) + 1) : 0);
    size_t at = start;
    auto skipSubBlocks = [&] {
        while (at < b.size() && b[at]) at += 1 + b[at];
        ++at;
    };
    while (at < b.size()) {
        GifBlock block{b[at], 0, at, 0};
        if (block.intro == 0x21) {
            block.label = b[at + 1];
            at += 2;
            skipSubBlocks();
        } else if (block.intro == 0x2c) {
            const uint8_t packed = b[at + 9];
            at += 10 + ((packed & 0x80) ? 3u << ((packed & 7) + 1) : 0) + 1;
            skipSubBlocks();
        } else {
            ++at;
        }
        block.end = at;
        blocks.push_back(block);
        if (block.intro != 0x21 && block.intro != 0x2c) break;
    }
    return start;
}

// "GIF89a 61x47: !f9 !fe !ff ,0+0 61x47 ;" with "local" and "interlaced" where they apply.
std::string gifLayout(const std::vector<uint8_t>& b) {
    if (b.size() < 13) return "short";
    std::string layout = std::string(b.begin(), b.begin() + 6) + " " + std::to_string(le16(b, 6)) + "x" +
                         std::to_string(le16(b, 8)) + ":";
    std::vector<GifBlock> blocks;
    gifBlocks(b, blocks);
    char text[80];
    for (const GifBlock& block : blocks) {
        if (block.intro == 0x21) {
            std::snprintf(text, sizeof text, " !%02x", block.label);
        } else if (block.intro == 0x2c) {
            const size_t at = block.begin;
            std::snprintf(text, sizeof text, " ,%u+%u %ux%u%s%s", le16(b, at + 1), le16(b, at + 3), le16(b, at + 5),
                          le16(b, at + 7), (b[at + 9] & 0x80) ? " local" : "", (b[at + 9] & 0x40) ? " interlaced" : "");
        } else {
            std::snprintf(text, sizeof text, " %c", block.intro);
        }
        layout += text;
    }
    return layout;
}

using Rewrite = std::function<std::vector<uint8_t>(std::vector<uint8_t>)>;

// No tool here writes 5-5-5 without masks: the same texels with the compression field
// set to plain, which means 5-5-5 (the header's masks are then not looked at).
std::vector<uint8_t> plainSixteenBit(std::vector<uint8_t> b) {
    putLe32(b, 30, 0);
    return b;
}

// A V5 header turned into the plain 40-byte one followed by the three colour masks.
std::vector<uint8_t> infoHeaderWithMasks(std::vector<uint8_t> b) {
    const uint32_t offset = le32(b, 10), header = le32(b, 14);
    // The file header and the V5 header's first 52 bytes: its first 40, then the masks.
    constexpr size_t Kept = 14 + 40 + 12;
    if (offset < Kept || offset > b.size()) {
        ADD_FAILURE() << "not a V5 bitmap: pixels at " << offset << " of " << b.size();
        return b;
    }
    std::vector<uint8_t> out(Kept + b.size() - offset);
    std::copy_n(b.begin(), Kept, out.begin());
    std::copy(b.begin() + offset, b.end(), out.begin() + Kept);
    putLe32(out, 14, 40);
    putLe32(out, 10, 14 + 40 + 12);
    putLe32(out, 2, uint32_t(out.size()));
    EXPECT_EQ(header, 124u);
    return out;
}

// The alpha mask cleared: the fourth byte of every texel is then unused.
std::vector<uint8_t> withoutAlphaMask(std::vector<uint8_t> b) {
    putLe32(b, 66, 0);
    return b;
}

// Red and blue exchanged in the masks and in every texel: channels in another byte order.
std::vector<uint8_t> redFirstBytes(std::vector<uint8_t> b) {
    const uint32_t red = le32(b, 54), blue = le32(b, 62);
    putLe32(b, 54, blue);
    putLe32(b, 62, red);
    for (size_t at = le32(b, 10); at + 4 <= b.size(); at += 4) std::swap(b[at], b[at + 2]);
    return b;
}

std::vector<uint8_t> firstHalf(std::vector<uint8_t> b) {
    b.resize(b.size() / 2);
    return b;
}

// An animation without its first frame (and the extensions before it): the image that is
// now first carries a local colour table, as the tool writes every later frame.
std::vector<uint8_t> withoutFirstFrame(std::vector<uint8_t> b) {
    std::vector<GifBlock> blocks;
    const size_t start = gifBlocks(b, blocks);
    const auto image = std::find_if(blocks.begin(), blocks.end(), [](const GifBlock& g) { return g.intro == 0x2c; });
    std::vector<uint8_t> out(b.begin(), b.begin() + long(start));
    out.insert(out.end(), b.begin() + long(image->end), b.end());
    return out;
}

// A plain-text extension and one of a label nobody defines, put before the image.
std::vector<uint8_t> withMoreExtensions(std::vector<uint8_t> b) {
    std::vector<GifBlock> blocks;
    gifBlocks(b, blocks);
    const auto image = std::find_if(blocks.begin(), blocks.end(), [](const GifBlock& g) { return g.intro == 0x2c; });
    const std::vector<uint8_t> extra = {0x21, 0x01, 12, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0, 2, 'h', 'i', 0,
                                        0x21, 0x99, 3, 0x2c, 0x3b, 0x21, 0};
    b.insert(b.begin() + long(image->begin), extra.begin(), extra.end());
    return b;
}

// Cut off in the middle of the extension blocks, before any image.
std::vector<uint8_t> cutBeforeTheImage(std::vector<uint8_t> b) {
    std::vector<GifBlock> blocks;
    gifBlocks(b, blocks);
    const auto image = std::find_if(blocks.begin(), blocks.end(), [](const GifBlock& g) { return g.intro == 0x2c; });
    b.resize(image->begin - 5);
    return b;
}

struct WrittenCase {
    const char* name;
    // convert's arguments; {picture}, {alpha}, {second}: the source files; {out}: the
    // file written, when not simply the last argument
    const char* command;
    const char* file;     // written into the test's directory
    const char* layout;   // what the tool writes (before any rewrite)
    Rewrite rewrite;      // a variant made from the tool's bytes, or none
    int result;
    int components;
};

class ToolWrittenFiles : public ::testing::TestWithParam<WrittenCase> {
protected:
    static void SetUpTestSuite() {
        directory = testing_paths::makeTempDir();
        // Plasma noise gives every texel its own colour (and the GIF a full palette).
        const std::string d = directory;
        sourcesMade = run("-size 61x47 -seed 5 plasma:fractal " + d + "/picture.png") &&
                      run("-size 61x47 -seed 9 plasma:fractal " + d + "/second.png") &&
                      run(d + "/picture.png '(' -size 61x47 gradient:white-black ')' -alpha off -compose CopyOpacity "
                              "-composite " + d + "/alpha.png");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(directory); }

    static bool run(const std::string& arguments) {
        return testing_paths::runCommand("convert " + arguments + " 2>&1") == 0;
    }

    static std::string directory;
    static bool sourcesMade;
};

std::string ToolWrittenFiles::directory;
bool ToolWrittenFiles::sourcesMade = false;

void PrintTo(const WrittenCase& c, std::ostream* out) { *out << c.name; }

std::string commandLine(std::string command, const std::string& directory, const std::string& out) {
    if (command.find("{out}") == std::string::npos) command += " {out}";
    const std::pair<std::string, std::string> places[] = {{"{picture}", directory + "/picture.png"},
                                                           {"{alpha}", directory + "/alpha.png"},
                                                           {"{second}", directory + "/second.png"},
                                                           {"{out}", out}};
    for (const auto& [key, value] : places)
        for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
    return command;
}

TEST_P(ToolWrittenFiles, DecodeLikeStbImage) {
    const WrittenCase& c = GetParam();
    ASSERT_TRUE(sourcesMade) << "convert (ImageMagick) could not make the source pictures";
    const std::string path = directory + "/" + c.name + "_" + c.file;
    ASSERT_TRUE(run(commandLine(c.command, directory, path))) << c.command;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fileBytes(path, bytes));
    const bool gif = std::string(c.file).ends_with(".gif");
    EXPECT_EQ(gif ? gifLayout(bytes) : bmpLayout(bytes), c.layout);
    if (c.rewrite) {
        bytes = c.rewrite(bytes);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }

    Image image;
    ASSERT_EQ(loadImage(path.c_str(), image), c.result);
    if (c.result != ImageOk) return;
    ASSERT_EQ(image.components, c.components);
    int width = 0, height = 0;
    // GIF: four components from stb, whose first frame leaves what it does not cover
    // transparent where ours shows the screen's background colour.
    const int stbComponents = gif ? 4 : image.components;
    const std::vector<uint8_t> reference = stbDecode(bytes, stbComponents, width, height);
    ASSERT_FALSE(reference.empty()) << "stb_image cannot read " << path;
    ASSERT_EQ(uint32_t(width), image.width);
    ASSERT_EQ(uint32_t(height), image.height);
    const uint8_t* background = gif ? &bytes[13 + 3 * size_t(bytes[11])] : nullptr;
    size_t differing = 0, uncovered = 0;
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const uint8_t* ours = image.pixels.data() + i * image.components;
        const uint8_t* theirs = &reference[i * stbComponents];
        const bool outside = gif && theirs[3] == 0;
        uncovered += outside;
        for (int k = 0; k < image.components; ++k) differing += ours[k] != (outside ? background[k] : theirs[k]);
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(uncovered, std::string(c.name) == "GifOffsetImage" ? size_t(width) * height - 61 * 47 : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, ToolWrittenFiles,
    ::testing::Values(
        WrittenCase{"Rgb565", "{picture} -define bmp:subtype=RGB565", "a.bmp",
                    "header 124, 16 bits, compression 3, masks f800 7e0 1f 0", nullptr, ImageOk, 3},
        WrittenCase{"Rgb555", "{picture} -define bmp:subtype=RGB555", "a.bmp",
                    "header 124, 16 bits, compression 3, masks 7c00 3e0 1f 0", nullptr, ImageOk, 3},
        WrittenCase{"Rgb555Plain", "{picture} -define bmp:subtype=RGB555", "a.bmp",
                    "header 124, 16 bits, compression 3, masks 7c00 3e0 1f 0", plainSixteenBit, ImageOk, 3},
        WrittenCase{"Rgb565InfoHeaderMasks", "{picture} -define bmp:subtype=RGB565", "a.bmp",
                    "header 124, 16 bits, compression 3, masks f800 7e0 1f 0", infoHeaderWithMasks, ImageOk, 3},
        WrittenCase{"Rgb555InfoHeaderMasks", "{picture} -define bmp:subtype=RGB555", "a.bmp",
                    "header 124, 16 bits, compression 3, masks 7c00 3e0 1f 0", infoHeaderWithMasks, ImageOk, 3},
        WrittenCase{"Rgba32", "{alpha}", "a.bmp", "header 124, 32 bits, compression 3, masks ff0000 ff00 ff ff000000",
                    nullptr, ImageOk, 4},
        WrittenCase{"Rgba32RedFirst", "{alpha}", "a.bmp",
                    "header 124, 32 bits, compression 3, masks ff0000 ff00 ff ff000000", redFirstBytes, ImageOk, 4},
        WrittenCase{"Rgb32Masks", "{alpha}", "a.bmp",
                    "header 124, 32 bits, compression 3, masks ff0000 ff00 ff ff000000", withoutAlphaMask, ImageOk, 3},
        WrittenCase{"Rgb32InfoHeaderMasks", "{alpha}", "a.bmp",
                    "header 124, 32 bits, compression 3, masks ff0000 ff00 ff ff000000", infoHeaderWithMasks, ImageOk,
                    3},
        // BMP3 with its alpha define: 32 bits, no masks; the fourth byte is not read.
        WrittenCase{"Rgb32Plain", "{alpha} -define bmp3:alpha=true BMP3:{out}", "a.bmp", "header 40, 32 bits, compression 0",
                    nullptr, ImageOk, 3},
        WrittenCase{"Argb4444Refused", "{alpha} -define bmp:subtype=ARGB4444", "a.bmp",
                    "header 124, 16 bits, compression 3, masks f00 f0 f f000", nullptr, ImageUnsupported, 0},
        WrittenCase{"Argb1555Refused", "{alpha} -define bmp:subtype=ARGB1555", "a.bmp",
                    "header 124, 16 bits, compression 3, masks 7c00 3e0 1f 8000", nullptr, ImageUnsupported, 0},
        WrittenCase{"Rgb565Truncated", "{picture} -define bmp:subtype=RGB565", "a.bmp",
                    "header 124, 16 bits, compression 3, masks f800 7e0 1f 0", firstHalf, ImageUnsupported, 0},
        WrittenCase{"Rgba32Truncated", "{alpha}", "a.bmp",
                    "header 124, 32 bits, compression 3, masks ff0000 ff00 ff ff000000", firstHalf, ImageUnsupported,
                    0}),
    [](const ::testing::TestParamInfo<WrittenCase>& param) { return std::string(param.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Gif, ToolWrittenFiles,
    ::testing::Values(
        WrittenCase{"GifExtensions", "{picture} -set comment made_by_a_test", "a.gif",
                    "GIF89a 61x47: !f9 !fe !ff ,0+0 61x47 ;", nullptr, ImageOk, 3},
        WrittenCase{"GifPlainTextAndUnknownExtensions", "{picture} -set comment made_by_a_test", "a.gif",
                    "GIF89a 61x47: !f9 !fe !ff ,0+0 61x47 ;", withMoreExtensions, ImageOk, 3},
        WrittenCase{"GifAnimationFirstFrame", "-delay 20 {picture} {second} -loop 0", "a.gif",
                    "GIF89a 61x47: !f9 !ff !ff ,0+0 61x47 !f9 !ff ,0+0 61x47 local ;", nullptr, ImageOk, 3},
        WrittenCase{"GifLocalTable", "-delay 20 {picture} {second} -loop 0", "a.gif",
                    "GIF89a 61x47: !f9 !ff !ff ,0+0 61x47 !f9 !ff ,0+0 61x47 local ;", withoutFirstFrame, ImageOk, 3},
        WrittenCase{"GifInterlaced", "{picture} -interlace GIF", "a.gif", "GIF89a 61x47: !f9 !ff ,0+0 61x47 interlaced ;",
                    nullptr, ImageOk, 3},
        WrittenCase{"GifOffsetImage", "-page 80x60+7+5 {picture}", "a.gif", "GIF89a 80x60: !f9 !ff ,7+5 61x47 ;",
                    nullptr, ImageOk, 3},
        WrittenCase{"GifCutInItsExtensions", "{picture} -set comment made_by_a_test", "a.gif",
                    "GIF89a 61x47: !f9 !fe !ff ,0+0 61x47 ;", cutBeforeTheImage, ImageUnsupported, 0}),
    [](const ::testing::TestParamInfo<WrittenCase>& param) { return std::string(param.param.name); });

}  // namespace
