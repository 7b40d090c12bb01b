/*
 * Turns RGBA images into the bytes of a DDS file. buildMipChain halves an image down to 1 x 1, and
 * encodeDds checks such a chain, writes the 128-byte header and appends each level's compressed
 * blocks, largest first. levelBytes sizes both the buffer and the steps through it, so it must
 * agree with what compressLevel writes.
 */
#include "content/dds_writer.h"

#include <squish.h>

#include <algorithm>
#include <array>

namespace {

constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kFlagsCapsHeightWidthPixelFormat = 0x1 | 0x2 | 0x4 | 0x1000;
constexpr uint32_t kFlagMipMapCount = 0x20000;
constexpr uint32_t kFlagLinearSize = 0x80000;
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t kPixelFormatFourCc = 0x4;
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCapsComplexMipMap = 0x8 | 0x400000;

using Header = std::array<uint8_t, 4 + kHeaderSize>;

void putU32(Header& out, size_t offset, uint32_t value) {
    // Lowest byte first, as DDS requires, whatever the machine's own order: 124 becomes 7C 00 00
    // 00.
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

size_t levelBytes(int width, int height, size_t blockBytes) {
    // Partial blocks count as whole ones: 5 x 5 texels need 2 x 2 blocks, 32 bytes at 8 bytes
    // each, and 1 x 1 still needs one.
    return static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4) * blockBytes;
}

// Block by block rather than squish::CompressImage, which may spread the work over threads.
void compressLevel(const RgbaImage& level, int flags, size_t blockBytes, uint8_t* out) {
    for (int by = 0; by < level.height; by += 4)
        for (int bx = 0; bx < level.width; bx += 4) {
            uint8_t block[16 * 4] = {};
            int mask = 0;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    // Texels beyond the edge keep their mask bit clear, so squish leaves them out
                    // of the colour fit. A 2 x 2 level sets bits 0, 1, 4 and 5, a mask of 0x33.
                    if (bx + x >= level.width || by + y >= level.height) continue;
                    std::copy_n(level.at(bx + x, by + y), 4, block + (y * 4 + x) * 4);
                    mask |= 1 << (y * 4 + x);
                }
            squish::CompressMasked(block, mask, out, flags);
            out += blockBytes;
        }
}

// The next mip level: each texel the rounded mean of the 2 x 2 texels above it.
RgbaImage halve(const RgbaImage& above) {
    RgbaImage next(std::max(1, above.width / 2), std::max(1, above.height / 2));
    for (int y = 0; y < next.height; ++y)
        for (int x = 0; x < next.width; ++x) {
            // The clamp matters when a side is already 1: both samples then read the same texel.
            // With an odd side such as 5, the next level has 2 texels and the last column is not
            // sampled.
            const int x0 = std::min(2 * x, above.width - 1), x1 = std::min(2 * x + 1, above.width - 1);
            const int y0 = std::min(2 * y, above.height - 1), y1 = std::min(2 * y + 1, above.height - 1);
            for (int c = 0; c < 4; ++c)
                next.at(x, y)[c] = static_cast<uint8_t>(
                    (above.at(x0, y0)[c] + above.at(x1, y0)[c] + above.at(x0, y1)[c] + above.at(x1, y1)[c] + 2) >> 2);
        }
    return next;
}

}  // namespace

std::vector<RgbaImage> buildMipChain(const RgbaImage& level0) {
    std::vector<RgbaImage> chain{level0};
    RgbaImage current = level0;
    // Continues until both sides are 1, so 8 x 2 gives 4 x 1, 2 x 1 and 1 x 1.
    while (current.width > 1 || current.height > 1) {
        current = halve(current);
        chain.push_back(current);
    }
    return chain;
}

std::vector<uint8_t> encodeDds(const std::vector<RgbaImage>& levels, DxtFormat format) {
    if (levels.empty() || levels[0].width <= 0 || levels[0].height <= 0) return {};
    // Applies the same halving rule as halve. A chain may stop before 1 x 1, but a level of the
    // wrong size yields an empty result.
    for (size_t i = 1; i < levels.size(); ++i)
        if (levels[i].width != std::max(1, levels[i - 1].width / 2) ||
            levels[i].height != std::max(1, levels[i - 1].height / 2))
            return {};

    const bool dxt1 = format == DxtFormat::Dxt1;
    const size_t blockBytes = dxt1 ? 8 : 16;
    const int flags = (dxt1 ? squish::kDxt1 : squish::kDxt5) | squish::kColourIterativeClusterFit;
    size_t total = 4 + kHeaderSize;
    for (const RgbaImage& level : levels) total += levelBytes(level.width, level.height, blockBytes);

    Header header{'D', 'D', 'S', ' '};
    const bool chain = levels.size() > 1;
    // Offsets count from the start of the file, so they include the 4-byte magic. Bytes not set
    // here stay zero.
    putU32(header, 4, kHeaderSize);
    putU32(header, 8, kFlagsCapsHeightWidthPixelFormat | kFlagLinearSize | (chain ? kFlagMipMapCount : 0));
    putU32(header, 12, static_cast<uint32_t>(levels[0].height));
    putU32(header, 16, static_cast<uint32_t>(levels[0].width));
    // The size of level 0 alone, not of the whole chain.
    putU32(header, 20, static_cast<uint32_t>(levelBytes(levels[0].width, levels[0].height, blockBytes)));
    putU32(header, 28, chain ? static_cast<uint32_t>(levels.size()) : 0);
    putU32(header, 76, kPixelFormatSize);
    putU32(header, 80, kPixelFormatFourCc);
    const char* fourCc = dxt1 ? "DXT1" : "DXT5";
    std::copy_n(fourCc, 4, header.begin() + 84);
    putU32(header, 108, kCapsTexture | (chain ? kCapsComplexMipMap : 0));

    std::vector<uint8_t> out(header.begin(), header.end());
    // Sized in full beforehand, so each level can be written in place at its offset.
    out.resize(total);
    size_t offset = header.size();
    for (const RgbaImage& level : levels) {
        compressLevel(level, flags, blockBytes, out.data() + offset);
        offset += levelBytes(level.width, level.height, blockBytes);
    }
    return out;
}
