#include "image/gif_file.h"

#include <cstring>

#include "image/byte_cursor.h"
#include "image/image.h"

namespace {

constexpr int32_t GifImageIntro = 0x2c;
constexpr int32_t GifExtensionIntro = 0x21;

// GIF fields read as 0 once the file has ended.
class GifStream {
public:
    GifStream(const uint8_t* data, size_t size) : cursor_(data, size) {}
    uint8_t byte() {
        uint8_t value = 0;
        if (!cursor_.readU8(value)) ended_ = true;
        return value;
    }
    int32_t word() {
        const int32_t low = byte();
        return low | byte() << 8;
    }
    // count bytes into out, zeros where the file has ended.
    void bytes(uint8_t* out, size_t count) {
        const size_t have = count < cursor_.remaining() ? count : cursor_.remaining();
        cursor_.readBytes(out, have);
        std::memset(out + have, 0, count - have);
        if (have < count) ended_ = true;
    }
    void skip(size_t count) {
        if (!cursor_.skip(count)) {
            cursor_.skip(cursor_.remaining());
            ended_ = true;
        }
    }
    // Whether a read has gone past the end of the file.
    bool ended() const { return ended_; }

private:
    ByteCursor cursor_;
    bool ended_ = false;
};

void readPalette(GifStream& in, int32_t depth, GifPalette& palette) {
    palette.length = 1 << depth;
    for (int32_t i = 0; i < palette.length; ++i) {
        const uint32_t red = in.byte(), green = in.byte(), blue = in.byte();
        palette.entries[i] = red << 8 | green << 16 | blue << 24;
    }
}

constexpr int MaxCodeBits = 12;
constexpr int TableSize = 1 << MaxCodeBits;
constexpr uint16_t NoPrefix = 4098;

// Variable-length-code LZW over the image's data sub-blocks. Its state carries over
// from one row to the next.
class LzwDecoder {
public:
    LzwDecoder(GifStream& in, int minimumCodeSize) : in_(in), rootBits_(minimumCodeSize) {
        clearCode_ = 1 << rootBits_;
        endCode_ = clearCode_ + 1;
        resetTable();
    }

    // Fills one row of indices; what a code expands to beyond the row waits for the next.
    void decodeRow(unsigned char* row, int32_t width) {
        int32_t x = 0;
        while (x < width && stackSize_ > 0) row[x++] = stack_[--stackSize_];
        while (x < width) {
            // Past the data every code is 0, the index 0 the rows already hold: stop here.
            if (dataEnded_ && bits_ == 0) return;
            const int code = readCode();
            if (code == clearCode_) {
                resetTable();
                continue;
            }
            if (code == endCode_) return;
            if (!expand(code)) return;  // defective code: the rest of the row stays 0
            while (x < width && stackSize_ > 0) row[x++] = stack_[--stackSize_];
        }
    }

    // Reads and drops the data sub-blocks that are left, up to the terminating one.
    void skipRest() {
        while (!dataEnded_) {
            if (blockLeft_ == 0) {
                nextSubBlock();
            } else {
                in_.byte();
                --blockLeft_;
            }
        }
    }

private:
    void resetTable() {
        nextFree_ = clearCode_ + 2;
        codesRead_ = nextFree_;
        codeBits_ = rootBits_ + 1;
        limit_ = 1 << codeBits_;
        previous_ = NoPrefix;
        stackSize_ = 0;
    }

    void nextSubBlock() {
        blockLeft_ = in_.byte();
        if (blockLeft_ == 0) dataEnded_ = true;
    }

    uint32_t dataByte() {
        if (dataEnded_) return 0;
        if (blockLeft_ == 0) {
            nextSubBlock();
            if (dataEnded_) return 0;
        }
        --blockLeft_;
        return in_.byte();
    }

    int readCode() {
        while (bitCount_ < codeBits_) {
            bits_ |= dataByte() << bitCount_;
            bitCount_ += 8;
        }
        const int code = int(bits_ & ((1u << codeBits_) - 1));
        bits_ >>= codeBits_;
        bitCount_ -= codeBits_;
        // The code width grows once the count of codes read passes the current limit.
        if (codesRead_ < TableSize + 2 && ++codesRead_ > limit_ && codeBits_ < MaxCodeBits) {
            limit_ <<= 1;
            ++codeBits_;
        }
        return code;
    }

    // Pushes the indices of code onto the stack, last index first, and defines the next
    // table entry. False for a code that is neither defined nor the next to be defined.
    bool expand(int code) {
        int current = code;
        uint8_t first;
        if (code < clearCode_) {
            first = uint8_t(code);
            stack_[stackSize_++] = first;
        } else {
            if (previous_ == NoPrefix || code > nextFree_ || code >= TableSize) return false;
            int chain = code;
            size_t start = stackSize_;
            if (code == nextFree_) {
                // The string of the previous code followed by its own first index.
                ++stackSize_;
                chain = previous_;
            }
            int guard = TableSize;
            while (chain >= clearCode_) {
                if (--guard == 0 || chain >= nextFree_) return false;
                stack_[stackSize_++] = suffix_[chain];
                chain = prefix_[chain];
            }
            first = uint8_t(chain);
            stack_[stackSize_++] = first;
            if (code == nextFree_) stack_[start] = first;
        }
        if (previous_ != NoPrefix && nextFree_ < TableSize) {
            prefix_[nextFree_] = uint16_t(previous_);
            suffix_[nextFree_] = first;
            ++nextFree_;
        }
        previous_ = uint16_t(current);
        return true;
    }

    GifStream& in_;
    int rootBits_, clearCode_, endCode_;
    int nextFree_ = 0, codesRead_ = 0, codeBits_ = 0, limit_ = 0;
    uint16_t previous_ = NoPrefix;
    uint16_t prefix_[TableSize] = {};
    uint8_t suffix_[TableSize] = {};
    uint8_t stack_[TableSize + 1] = {};
    size_t stackSize_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    uint32_t blockLeft_ = 0;
    bool dataEnded_ = false;
};

// Within the image limits and decoding to at most maxDecodedBytes of RGB texels; no side of 0.
bool fitsDecoded(int32_t width, int32_t height, uint64_t maxDecodedBytes) {
    const uint64_t bytes = checkedImageBytes(uint32_t(width), uint32_t(height), 3);
    return bytes > 0 && bytes <= maxDecodedBytes;
}

GifResult readPicture(GifStream& in, GifPicture& picture, uint64_t maxDecodedBytes) {
    picture.left = in.word();
    picture.top = in.word();
    picture.width = in.word();
    picture.height = in.word();
    const int32_t packed = in.byte();
    picture.has_cmap = packed >> 7 & 1;
    picture.interlace = packed >> 6 & 1;
    picture.sorted = packed >> 5 & 1;
    picture.reserved = packed >> 3 & 3;
    if (picture.has_cmap) {
        picture.cmap_depth = (packed & 7) + 1;
        readPalette(in, picture.cmap_depth, picture.cmap);
    }
    // Sizes come from the file: check them before the rows are allocated. The picture's texels
    // become RGB ones, so it may claim no more than an image the limit lets through.
    const size_t texels = size_t(picture.width) * size_t(picture.height);
    if (texels > 0 && !fitsDecoded(picture.width, picture.height, maxDecodedBytes)) return GifResult::Unsupported;
    const int minimumCodeSize = in.byte();
    // A file cut off before the image data has no picture to show.
    if (in.ended() || minimumCodeSize > 11) return GifResult::Unsupported;
    if (!picture.indices.assignZeros(texels)) return GifResult::OutOfMemory;
    if (texels == 0) {
        LzwDecoder(in, minimumCodeSize).skipRest();
        return GifResult::Ok;
    }

    LzwDecoder decoder(in, minimumCodeSize);
    if (picture.interlace) {
        static constexpr int32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int32_t y = start[pass]; y < picture.height; y += step[pass])
                decoder.decodeRow(picture.indices.data() + size_t(y) * size_t(picture.width), picture.width);
    } else {
        for (int32_t y = 0; y < picture.height; ++y)
            decoder.decodeRow(picture.indices.data() + size_t(y) * size_t(picture.width), picture.width);
    }
    decoder.skipRest();
    return GifResult::Ok;
}

// Steps over an extension block of any label: its data sub-blocks up to the empty one,
// without keeping them.
void skipExtension(GifStream& in) {
    in.byte();  // the label
    while (const uint8_t length = in.byte()) in.skip(length);
}

}  // namespace

const char* gifResultText(GifResult result) {
    switch (result) {
    case GifResult::Ok: return "was read";
    case GifResult::Unsupported: return "is not a GIF image this library reads";
    case GifResult::OutOfMemory: return "does not fit in memory";
    }
    return "is not a GIF image this library reads";
}

GifResult readGifFile(const uint8_t* data, size_t size, Gif& gif, uint64_t maxDecodedBytes) {
    GifStream in(data, size);
    in.bytes(reinterpret_cast<uint8_t*>(gif.header), sizeof gif.header);
    if (std::memcmp(gif.header, "GIF", 3) != 0) return GifResult::Unsupported;

    GifScreen& screen = gif.screen;
    screen.width = in.word();
    screen.height = in.word();
    const int32_t packed = in.byte();
    screen.has_cmap = packed >> 7 & 1;
    screen.color_res = (packed >> 4 & 7) + 1;
    screen.sorted = packed >> 3 & 1;
    screen.cmap_depth = (packed & 7) + 1;
    screen.bgcolour = in.byte();
    screen.aspect = in.byte();
    if (screen.has_cmap) readPalette(in, screen.cmap_depth, screen.cmap);
    // The image is the screen's size: one it could never be is refused before its picture.
    if (!fitsDecoded(screen.width, screen.height, maxDecodedBytes)) return GifResult::Unsupported;

    for (;;) {
        const int32_t intro = in.byte();
        if (intro == GifImageIntro) return readPicture(in, gif.picture, maxDecodedBytes);
        // The trailer, the end of the file or a stray byte before any image.
        if (intro != GifExtensionIntro) return GifResult::Unsupported;
        skipExtension(in);
    }
}
