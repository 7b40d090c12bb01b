#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "image/gif_file.h"
#include "image/gif_memory.h"
#include "image/image_readers.h"
#include "tests/image/image_test_support.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/test_paths.h"

using image_testing::Bytes;
using image_testing::texel;

namespace {

// LZW data that needs no string table: every index a literal code of minimum + 1 bits,
// with a clear code before the code width would grow, then the end code.
std::vector<uint8_t> literalCodes(const std::vector<int>& codes, int minimumCodeSize) {
    // A decoder adds one table entry per code after the first, starting at clear + 2, and widens
    // its codes once the table is full for the width. With a minimum of 2, clear is 4 and codes
    // have 3 bits: two literals add entry 6, and a third would add 7 and switch to 4 bits. So a
    // new clear code is due after clear - 2 = 2 literals.
    const int clear = 1 << minimumCodeSize, width = minimumCodeSize + 1, perClear = clear - 2;
    std::vector<int> stream = {clear};
    int sinceClear = 0;
    for (int code : codes) {
        if (sinceClear == perClear) {
            stream.push_back(clear);
            sinceClear = 0;
        }
        stream.push_back(code);
        ++sinceClear;
    }
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    for (int code : stream) {
        // Codes are packed lowest bit first and may straddle bytes. Fewer than 8 bits are carried
        // from one code to the next, so 32 bits are enough.
        bits |= uint32_t(code) << count;
        count += width;
        while (count >= 8) {
            bytes.push_back(uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) bytes.push_back(uint8_t(bits));
    return bytes;
}

// Image data: the minimum code size, sub-blocks of up to 255 bytes, the terminator.
std::vector<uint8_t> imageData(const std::vector<uint8_t>& lzw, int minimumCodeSize) {
    Bytes b;
    b.u8(unsigned(minimumCodeSize));
    // Exactly 255 bytes make one sub-block with no empty one after it, as a length of 0 ends the
    // data.
    for (size_t at = 0; at < lzw.size(); at += 255) {
        const size_t n = std::min<size_t>(255, lzw.size() - at);
        b.u8(unsigned(n)).append(std::vector<uint8_t>(lzw.begin() + long(at), lzw.begin() + long(at + n)));
    }
    return b.u8(0).data;
}

std::vector<uint8_t> colourTable(const std::vector<std::vector<int>>& colours) {
    Bytes b;
    for (const auto& c : colours) b.u8(unsigned(c[0])).u8(unsigned(c[1])).u8(unsigned(c[2]));
    return b.data;
}

// Indices go out as literal codes, so they have to be below 1 << minimumCodeSize: at the default
// of 2, a 4 would be read as a clear code.
struct Picture {
    unsigned left = 0, top = 0, width = 2, height = 2;
    bool interlace = false;
    std::vector<std::vector<int>> localColours;  // a local table when not empty (2^n entries)
    std::vector<int> indices;                    // rows top first
    int minimumCodeSize = 2;
};

// A colour table's depth field for its size.
unsigned depthBits(size_t entries) {
    // A field of n stands for 2 << n entries: 2 colours give 0 and 4 give 1. A count that is not a
    // power of two would announce more colours than are written.
    unsigned depth = 0;
    while ((2u << depth) < entries) ++depth;
    return depth;
}

std::vector<uint8_t> pictureBlock(const Picture& p) {
    Bytes b;
    b.u8(0x2c).u16(p.left).u16(p.top).u16(p.width).u16(p.height);
    unsigned packed = p.interlace ? 0x40 : 0;
    if (!p.localColours.empty()) packed |= 0x80 | depthBits(p.localColours.size());
    // Without a local table the descriptor is 10 bytes long, so the minimum code size lands at
    // offset 10, which tests below overwrite.
    b.u8(packed).append(colourTable(p.localColours));
    std::vector<int> order;
    if (p.interlace) {
        // Rows are sent in four passes. With 11 rows these are 0 and 8, then 4, then 2, 6 and 10,
        // then the odd ones.
        const unsigned start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (unsigned y = start[pass]; y < p.height; y += step[pass])
                order.insert(order.end(), p.indices.begin() + long(y * p.width),
                             p.indices.begin() + long((y + 1) * p.width));
    } else {
        order = p.indices;
    }
    // The end code passes through literalCodes like an index, so it too may get a clear code
    // before it. Indices 0, 1, 1, 0 become 4, 0, 1, 4, 1, 0, 4, 5.
    order.push_back(1 << p.minimumCodeSize | 1);  // end code
    return b.append(imageData(literalCodes(order, p.minimumCodeSize), p.minimumCodeSize)).data;
}

std::vector<uint8_t> makeGif(unsigned width, unsigned height, const std::vector<std::vector<int>>& globalColours,
                             const std::vector<std::vector<uint8_t>>& blocks, unsigned background = 0) {
    Bytes b;
    b.text("GIF89a").u16(width).u16(height);
    // The top bit announces a global table and is left out when there is none. The background is
    // an index into that table, not a colour.
    b.u8(globalColours.empty() ? 0 : 0x80 | depthBits(globalColours.size())).u8(background).u8(0);
    b.append(colourTable(globalColours));
    for (const auto& block : blocks) b.append(block);
    return b.u8(0x3b).data;
}

const std::vector<std::vector<int>> blackWhite = {{0, 0, 0}, {255, 255, 255}};

// Checks the result as well, so the refusal tests call it and drop the image.
Image decode(const std::vector<uint8_t>& file, int expected = ImageOk) {
    Image image;
    EXPECT_EQ(decodeGif(file.data(), file.size(), image), expected);
    return image;
}

TEST(GifReader, TwoByTwoWithAGlobalTable) {
    Picture p;
    p.indices = {0, 1, 1, 0};
    const Image image = decode(makeGif(2, 2, blackWhite, {pictureBlock(p)}));
    ASSERT_EQ(image.components, 3);
    EXPECT_EQ(texel(image, 0, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(texel(image, 1, 0), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(texel(image, 0, 1), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(texel(image, 1, 1), (std::vector<int>{0, 0, 0}));
}

TEST(GifReader, InterlacedGivesTheSameTexels) {
    Picture p;
    p.width = 3;
    p.height = 11;
    // White lands in rows 0, 2, 4, 7 and 9 at changing columns, so rows put back in the wrong
    // order show up.
    for (unsigned i = 0; i < 33; ++i) p.indices.push_back(int(i % 7 == 0));
    const Image plain = decode(makeGif(3, 11, blackWhite, {pictureBlock(p)}));
    p.interlace = true;
    const Image interlaced = decode(makeGif(3, 11, blackWhite, {pictureBlock(p)}));
    ASSERT_EQ(plain.pixels.size(), interlaced.pixels.size());
    EXPECT_EQ(0, std::memcmp(plain.pixels.data(), interlaced.pixels.data(), plain.pixels.size()));
    EXPECT_EQ(texel(plain, 1, 2), (std::vector<int>{255, 255, 255}));  // index 7
}

// An extension block: introducer, label, the data in sub-blocks of up to 255 bytes, terminator.
std::vector<uint8_t> extensionBlock(unsigned label, const std::vector<uint8_t>& data) {
    Bytes b;
    b.u8(0x21).u8(label);
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        b.u8(unsigned(n)).append(std::vector<uint8_t>(data.begin() + long(at), data.begin() + long(at + n)));
    }
    return b.u8(0).data;
}

TEST(GifReader, ExtensionsOfAnyLabelAreSkippedAndTheFirstImageIsDecoded) {
    Picture first, second;
    first.indices = {0, 1, 1, 0};
    // All white, unlike the first, so drawing it would change the texels compared below.
    second.indices = {1, 1, 1, 1};
    const std::vector<uint8_t> graphicControl = extensionBlock(0xf9, {0, 0, 0, 0});
    const std::vector<uint8_t> comment = extensionBlock(0xfe, std::vector<uint8_t>(600, 'c'));  // three sub-blocks
    const std::vector<uint8_t> application = extensionBlock(0xff, {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'});
    const std::vector<uint8_t> plainText = extensionBlock(0x01, std::vector<uint8_t>(12, 0));
    const std::vector<uint8_t> unknown = extensionBlock(0x99, {0x2c, 0x3b, 0x21});  // introducer bytes as data
    const std::vector<uint8_t> empty = {0x21, 0xfe, 0};
    const Image alone = decode(makeGif(2, 2, blackWhite, {pictureBlock(first)}));
    const Image extended = decode(makeGif(2, 2, blackWhite, {graphicControl, comment, application, plainText, unknown,
                                                             empty, pictureBlock(first), graphicControl,
                                                             pictureBlock(second), comment}));
    ASSERT_EQ(extended.pixels.size(), alone.pixels.size());
    EXPECT_EQ(0, std::memcmp(extended.pixels.data(), alone.pixels.data(), alone.pixels.size()));
    // A later image, even a broken one, is not read.
    std::vector<uint8_t> broken = pictureBlock(second);
    broken[10] = 12;  // minimum code size
    EXPECT_EQ(texel(decode(makeGif(2, 2, blackWhite, {pictureBlock(first), broken})), 1, 0),
              (std::vector<int>{255, 255, 255}));
}

TEST(GifReader, FilesWithoutAnImageOrCutOffBeforeItsDataAreRefused) {
    Picture p;
    p.indices = {0, 1, 1, 0};
    decode(makeGif(2, 2, blackWhite, {}), ImageUnsupported);
    decode(makeGif(2, 2, blackWhite, {extensionBlock(0xfe, {'x'})}), ImageUnsupported);
    // A stray byte where a block should start ends the blocks.
    decode(makeGif(2, 2, blackWhite, {{0x00}, pictureBlock(p)}), ImageUnsupported);
    const std::vector<uint8_t> whole = makeGif(2, 2, blackWhite, {extensionBlock(0xfe, {'a', 'b'}), pictureBlock(p)});
    const size_t imageStart = 13 + 6 + 6;  // header, screen, table, the comment
    // The comment ends at byte 25. Two cuts fall inside it, one right after it, one inside the
    // descriptor, and one after the descriptor's 10 bytes, where the minimum code size is gone.
    for (size_t cut : {imageStart - 3, imageStart - 1, imageStart, imageStart + 5, imageStart + 10}) {
        const std::vector<uint8_t> truncated(whole.begin(), whole.begin() + long(cut));
        decode(truncated, ImageUnsupported);
    }
    // Cut inside the image data, the rows read as zeros (see below).
    decode(std::vector<uint8_t>(whole.begin(), whole.begin() + long(imageStart + 11)));
}

TEST(GifReader, ASmallerPictureIsDrawnAtItsPlaceOverTheBackground) {
    Picture p;
    p.left = 1;
    p.top = 2;
    p.width = 2;
    p.height = 1;
    p.indices = {1, 2};
    const std::vector<std::vector<int>> colours = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 200}};
    const Image image = decode(makeGif(4, 4, colours, {pictureBlock(p)}, 3));
    ASSERT_EQ(image.width, 4u);
    EXPECT_EQ(texel(image, 0, 0), (std::vector<int>{0, 0, 200}));
    EXPECT_EQ(texel(image, 1, 2), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(texel(image, 2, 2), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(texel(image, 3, 2), (std::vector<int>{0, 0, 200}));
    // A picture reaching past the screen is cut at its edge.
    p.left = 3;
    // The picture now covers columns 3 and 4 and the screen ends at 3, so index 1 is drawn and
    // index 2 falls away.
    EXPECT_EQ(texel(decode(makeGif(4, 4, colours, {pictureBlock(p)}, 3)), 3, 2), (std::vector<int>{255, 255, 255}));
}

TEST(GifReader, LocalTableWithoutAndOverAGlobalOne) {
    Picture p;
    p.localColours = {{10, 20, 30}, {40, 50, 60}};
    p.indices = {1, 0, 0, 1};
    EXPECT_EQ(texel(decode(makeGif(2, 2, {}, {pictureBlock(p)})), 0, 0), (std::vector<int>{40, 50, 60}));
    EXPECT_EQ(texel(decode(makeGif(2, 2, blackWhite, {pictureBlock(p)})), 0, 0), (std::vector<int>{40, 50, 60}));
    p.localColours.clear();
    decode(makeGif(2, 2, {}, {pictureBlock(p)}), ImageUnsupported);  // no table at all
}

TEST(GifReader, IndicesBeyondThePaletteAreBlack) {
    Picture p;
    // 3 is a valid literal, below the clear code 4, but the table has two colours. The result is
    // black and not entry 0, which is 9, 9, 9.
    p.indices = {3, 1, 1, 1};
    EXPECT_EQ(texel(decode(makeGif(2, 2, {{9, 9, 9}, {1, 1, 1}}, {pictureBlock(p)})), 0, 0),
              (std::vector<int>{0, 0, 0}));
}

TEST(GifReader, DimensionsAndCodeSizeAreCheckedBeforeAnythingIsAllocated) {
    Picture p;
    p.indices = {0, 1, 1, 0};
    decode(makeGif(0, 2, blackWhite, {pictureBlock(p)}), ImageUnsupported);
    decode(makeGif(20000, 20000, blackWhite, {pictureBlock(p)}), ImageUnsupported);
    p.width = 60000;  // far larger than the screen, and than the limits
    p.height = 60000;
    // Without indices the file stays tiny while its descriptor claims 3.6 billion texels.
    p.indices.clear();
    decode(makeGif(2, 2, blackWhite, {pictureBlock(p)}), ImageUnsupported);
    Picture big;
    big.indices = {0, 1, 1, 0};
    std::vector<uint8_t> block = pictureBlock(big);
    // Codes would start at 13 bits, more than the 12 that GIF allows.
    block[10] = 12;  // minimum code size
    decode(makeGif(2, 2, blackWhite, {block}), ImageUnsupported);
}

TEST(GifReader, ALowerLimitRefusesWhatItWouldDecodeBeyondIt) {
    // 64 x 64 texels: 12,288 bytes of RGB.
    Picture p;
    p.width = p.height = 64;
    p.indices.assign(64 * 64, 1);
    const std::vector<uint8_t> file = makeGif(64, 64, blackWhite, {pictureBlock(p)});
    Image image;
    EXPECT_EQ(decodeGifWithin(file.data(), file.size(), image, 64 * 64 * 3), ImageOk);
    EXPECT_EQ(texel(image, 63, 63), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(decodeGifWithin(file.data(), file.size(), image, 64 * 64 * 3 - 1), ImageUnsupported);
    EXPECT_TRUE(image.pixels.empty());
    // The picture counts too, as the RGB texels it claims, even where the screen cuts it.
    const std::vector<uint8_t> small = makeGif(2, 2, blackWhite, {pictureBlock(p)});
    EXPECT_EQ(decodeGifWithin(small.data(), small.size(), image, 64 * 64 * 3), ImageOk);
    EXPECT_EQ(decodeGifWithin(small.data(), small.size(), image, 64 * 64 * 3 - 1), ImageUnsupported);
}

TEST(GifReader, ADefectiveCodeLeavesTheRestOfItsRowAtZero) {
    // m = 2, 3-bit codes: clear, 7 (not defined yet: the first row stops), then literals.
    const std::vector<int> codes = {4, 7, 1, 1, 4, 5};
    std::vector<uint8_t> lzw;
    uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        bits |= uint32_t(code) << count;
        count += 3;
    }
    for (; count > 0; count -= 8, bits >>= 8) lzw.push_back(uint8_t(bits));
    Bytes block;
    block.u8(0x2c).u16(0).u16(0).u16(2).u16(2).u8(0).append(imageData(lzw, 2));
    const Image image = decode(makeGif(2, 2, {{5, 5, 5}, {6, 6, 6}}, {block.data}));
    EXPECT_EQ(texel(image, 1, 0), (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(texel(image, 0, 1), (std::vector<int>{6, 6, 6}));
    EXPECT_EQ(texel(image, 1, 1), (std::vector<int>{6, 6, 6}));
}

TEST(GifReader, TruncatedDataReadsAsZeros) {
    Picture p;
    p.width = p.height = 8;
    p.indices.assign(64, 1);
    std::vector<uint8_t> file = makeGif(8, 8, blackWhite, {pictureBlock(p)});
    // Takes away the trailer, the terminator and the last 10 of the 37 LZW bytes, while the
    // sub-block still announces 37.
    file.resize(file.size() - 12);
    const Image image = decode(file);
    EXPECT_EQ(texel(image, 0, 0), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(texel(image, 7, 7), (std::vector<int>{0, 0, 0}));
    decode(std::vector<uint8_t>{'G', 'I'}, ImageUnsupported);
}

// An allocation the library cannot have (its slots stand for a heap with nothing left) is
// its out-of-memory result, and the image's: nothing is written, nothing ends the process.
TEST(GifMemory, AnAllocationThatFailsIsAnOutOfMemoryResult) {
    Picture p;
    p.indices = {0, 1, 1, 0};
    const std::vector<uint8_t> file = makeGif(2, 2, blackWhite, {pictureBlock(p)});
    const GifAllocatorSlots saved = gifAllocator;
    gifAllocator = {[](size_t) -> void* { return nullptr; }, gifHeapRelease};
    Gif gif;
    const GifResult read = readGifFile(file.data(), file.size(), gif);
    Image image;
    const int decoded = decodeGif(file.data(), file.size(), image);
    gifAllocator = saved;
    EXPECT_EQ(read, GifResult::OutOfMemory);
    EXPECT_STREQ(gifResultText(read), "does not fit in memory");
    EXPECT_EQ(gif.picture.indices.size(), 0u);
    EXPECT_EQ(decoded, ImageOutOfMemory);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(decodeGif(file.data(), file.size(), image), ImageOk);  // the library goes on
}

// The heap itself running out, in a child limited to a few megabytes more than it holds, in a
// folder of its own: the picture's 81 MB of indices cannot be had. The decode says so, the
// child goes on to exit normally, and no file appears where it ran.
TEST(GifMemory, TheHeapRunningOutIsAResultAndWritesNoFile) {
    const unsigned side = 9000;  // 243 MB of RGB: within the limits
    Picture p;
    p.width = p.height = side;
    p.indices = {0};
    std::vector<uint8_t> file = makeGif(side, side, blackWhite, {pictureBlock(p)});
    const std::string dir = testing_paths::makeTempDir();
    const auto work = [&] {
        if (chdir(dir.c_str()) != 0) return 200;
        Image image;
        return decodeGif(file.data(), file.size(), image);
    };
    EXPECT_STATUS_UNDER_ADDRESS_LIMIT(address_space::Limit{uint64_t(32) << 20}, work, ImageOutOfMemory);
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "the decode wrote into " << dir;
    std::filesystem::remove_all(dir);
}

}  // namespace
