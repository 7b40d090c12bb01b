// Windows and OS/2 bitmaps: 1, 4, 8 and 24 bits per pixel, uncompressed, RLE8 or RLE4;
// 16 and 32 bits per pixel with the channel layouts that writers use (5-5-5, 5-6-5, and
// 8-bit channels in any byte, with or without alpha).

#include <cstring>

#include "image/byte_cursor.h"
#include "image/channel_order.h"
#include "image/image_readers.h"

namespace {

constexpr size_t FileHeaderBytes = 14;
constexpr size_t CoreHeaderBytes = 12;  // OS/2 1.x: 16-bit sides, 3-byte colour entries
constexpr size_t InfoHeaderBytes = 40;
enum BmpCompression : uint32_t { BmpPlain = 0, BmpRle8 = 1, BmpRle4 = 2, BmpBitFields = 3 };

struct BmpHeader {
    uint32_t dataOffset = 0;
    uint32_t headerSize = 0;
    int64_t width = 0, height = 0;  // height < 0: rows stored top-down
    uint16_t planes = 0, bitCount = 0;
    uint32_t compression = BmpPlain;
    uint32_t coloursUsed = 0;
    uint32_t masks[4] = {};  // red, green, blue, alpha of a bit-fields file
};

// Where the channel masks are: the V2 to V5 headers hold them from their 40th byte on (V2
// without alpha); a plain 40-byte header is followed by three of them. Either way they
// start right behind the first 40 bytes of the header.
int maskCount(const BmpHeader& h) {
    if (h.headerSize == 52) return 3;
    if (h.headerSize == 56 || h.headerSize == 108 || h.headerSize == 124) return 4;
    if (h.headerSize == InfoHeaderBytes && h.compression == BmpBitFields) return 3;
    return 0;
}

bool readHeader(ByteCursor& cursor, BmpHeader& h) {
    uint8_t signature[2];
    if (!cursor.readBytes(signature, 2) || signature[0] != 'B' || signature[1] != 'M') return false;
    if (!cursor.skip(8) || !cursor.readU32(h.dataOffset) || !cursor.readU32(h.headerSize)) return false;
    if (h.headerSize == CoreHeaderBytes) {
        uint16_t width, height;
        if (!cursor.readU16(width) || !cursor.readU16(height) || !cursor.readU16(h.planes) ||
            !cursor.readU16(h.bitCount))
            return false;
        h.width = width;
        h.height = height;
        return true;
    }
    if (h.headerSize < InfoHeaderBytes) return false;
    int32_t width, height;
    if (!cursor.readI32(width) || !cursor.readI32(height) || !cursor.readU16(h.planes) ||
        !cursor.readU16(h.bitCount) || !cursor.readU32(h.compression) || !cursor.skip(12) ||
        !cursor.readU32(h.coloursUsed) || !cursor.skip(4))
        return false;
    h.width = width;
    h.height = height;
    for (int i = 0; i < maskCount(h); ++i)
        if (!cursor.readU32(h.masks[i])) return false;
    return true;
}

// How a 16- or 32-bit texel holds its channels: red, green, blue and alpha as a shift and
// a width of 5, 6 or 8 bits; no alpha when its width is 0.
struct TexelFields {
    int shift[4] = {};
    int bits[4] = {};
    int components() const { return bits[3] ? 4 : 3; }
};

// The layouts read: 16-bit 5-5-5 and 5-6-5, and 32-bit with every channel a whole byte
// (alpha optional). A plain (uncompressed) file has the format's default layout: 5-5-5,
// or blue, green, red and an unused byte. Other masks are refused.
bool texelFields(const BmpHeader& h, TexelFields& fields) {
    uint32_t masks[4] = {0x7c00, 0x03e0, 0x001f, 0};
    if (h.bitCount == 32) {
        masks[0] = 0xff0000;
        masks[1] = 0xff00;
        masks[2] = 0xff;
    }
    if (h.compression == BmpBitFields) std::memcpy(masks, h.masks, sizeof masks);
    if (h.bitCount == 16) {
        const bool rgb555 = masks[0] == 0x7c00 && masks[1] == 0x03e0 && masks[2] == 0x001f;
        const bool rgb565 = masks[0] == 0xf800 && masks[1] == 0x07e0 && masks[2] == 0x001f;
        if ((!rgb555 && !rgb565) || masks[3] != 0) return false;
        fields = rgb555 ? TexelFields{{10, 5, 0, 0}, {5, 5, 5, 0}} : TexelFields{{11, 5, 0, 0}, {5, 6, 5, 0}};
        return true;
    }
    uint32_t used = 0;
    for (int c = 0; c < 4; ++c) {
        if (c == 3 && masks[c] == 0) break;
        const int shift = masks[c] ? __builtin_ctz(masks[c]) : 0;
        if (shift % 8 != 0 || masks[c] != 0xffu << shift || (used & masks[c])) return false;
        used |= masks[c];
        fields.shift[c] = shift;
        fields.bits[c] = 8;
    }
    return true;
}

// A 5- or 6-bit channel widened to 8 bits by repeating its high bits, so that full is 255.
inline uint8_t widen(uint32_t value, int bits) {
    return uint8_t(bits == 6 ? (value << 2 | value >> 4) : (value << 3 | value >> 2));
}

// Any 32-bit layout of byte-wide channels.
void decodeByteFieldsRow(const uint8_t* in, uint8_t* out, uint32_t width, const TexelFields& fields) {
    const int components = fields.components();
    for (uint32_t x = 0; x < width; ++x, in += 4, out += components) {
        const uint32_t v = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
        for (int c = 0; c < components; ++c) out[c] = uint8_t(v >> fields.shift[c]);
    }
}

// The two 16-bit layouts with their shifts known to the compiler: several times faster
// than the general row.
template <int GreenBits>
void decodeSixteenBitRow(const uint8_t* in, uint8_t* out, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, in += 2, out += 3) {
        const uint32_t v = uint32_t(in[0]) | uint32_t(in[1]) << 8;
        out[0] = widen(v >> (5 + GreenBits) & 31, 5);
        out[1] = widen(v >> 5 & ((1u << GreenBits) - 1), GreenBits);
        out[2] = widen(v & 31, 5);
    }
}

void decodeRgbRow(const uint8_t* in, uint8_t* out, uint32_t width, int bitCount, const TexelFields& fields) {
    if (bitCount == 16)
        return fields.bits[1] == 6 ? decodeSixteenBitRow<6>(in, out, width) : decodeSixteenBitRow<5>(in, out, width);
    // The order nearly every writer uses: blue, green, red from the lowest byte, alpha or
    // nothing in the highest.
    if (fields.shift[0] == 16 && fields.shift[1] == 8 && fields.shift[2] == 0) {
        if (fields.bits[3] == 0) return bgrxToRgb(in, out, width);
        if (fields.shift[3] == 24) return bgraToRgba(in, out, width);
    }
    decodeByteFieldsRow(in, out, width, fields);
}

// Colour table as RGB triples; the entries past its count stay black.
struct Palette {
    uint8_t rgb[256][3] = {};
    uint32_t count = 0;
};

void readPalette(const uint8_t* data, size_t size, const BmpHeader& h, Palette& palette) {
    const size_t start = FileHeaderBytes + h.headerSize;
    const size_t entryBytes = h.headerSize == CoreHeaderBytes ? 3 : 4;
    uint64_t count = h.coloursUsed ? h.coloursUsed : uint64_t(1) << h.bitCount;
    if (count > 256) count = 256;
    // The table ends where the texels start, and with the file.
    const size_t end = h.dataOffset > start ? h.dataOffset : size;
    if (end > size || start >= end) count = 0;
    else if (count > (end - start) / entryBytes) count = (end - start) / entryBytes;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + start + i * entryBytes;
        palette.rgb[i][0] = e[2];
        palette.rgb[i][1] = e[1];
        palette.rgb[i][2] = e[0];
    }
    palette.count = uint32_t(count);
}

void decodePlainRow(const uint8_t* in, uint8_t* out, uint32_t width, int bitCount, const Palette& palette) {
    switch (bitCount) {
    case 24: bgrToRgb(in, out, width); return;
    case 8:
        // Entries past the table's count are black already.
        for (uint32_t x = 0; x < width; ++x, out += 3) std::memcpy(out, palette.rgb[in[x]], 3);
        return;
    default: {
        const uint32_t perByte = 8 / bitCount, mask = (1u << bitCount) - 1;
        for (uint32_t x = 0; x < width; ++x, out += 3) {
            const uint32_t shift = 8 - bitCount * (x % perByte + 1);
            std::memcpy(out, palette.rgb[(in[x / perByte] >> shift) & mask], 3);
        }
    }
    }
}

// Texel writer for the run-length modes, in stored order (bottom row first unless the
// file says otherwise). Positions the escapes skip keep their initial black.
class RunLengthCanvas {
public:
    RunLengthCanvas(uint8_t* pixels, uint32_t width, uint32_t height, const Palette& palette)
        : pixels_(pixels), width_(width), height_(height), palette_(palette) {}
    bool full() const { return y_ >= height_ || (y_ == height_ - 1 && x_ >= width_); }
    // One texel at the current position; a row that is already full goes on in the next.
    void put(uint32_t index) {
        if (x_ >= width_) {
            x_ = 0;
            ++y_;
        }
        if (y_ >= height_) return;
        std::memcpy(pixels_ + (size_t(height_ - 1 - y_) * width_ + x_) * 3, palette_.rgb[index & 255], 3);
        ++x_;
    }
    void endOfLine() {
        x_ = 0;
        ++y_;
    }
    void delta(uint32_t dx, uint32_t dy) {
        x_ += dx;
        y_ += dy;
        if (x_ > width_) x_ = width_;
    }

private:
    uint8_t* pixels_;
    uint32_t width_, height_;
    const Palette& palette_;
    uint32_t x_ = 0, y_ = 0;
};

// Runs of RLE8 (one index a texel) or RLE4 (two alternating nibbles). False when the
// data ends before the image is complete without an end-of-bitmap escape.
bool decodeRunLength(ByteCursor& cursor, RunLengthCanvas& canvas, bool fourBit) {
    for (;;) {
        if (canvas.full()) return true;
        uint8_t count, value;
        if (!cursor.readU8(count) || !cursor.readU8(value)) return false;
        if (count > 0) {
            for (uint32_t i = 0; i < count && !canvas.full(); ++i)
                canvas.put(fourBit ? (i & 1 ? value & 15 : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0: canvas.endOfLine(); break;
        case 1: return true;
        case 2: {
            uint8_t dx, dy;
            if (!cursor.readU8(dx) || !cursor.readU8(dy)) return false;
            canvas.delta(dx, dy);
            break;
        }
        default: {
            // Absolute run of `value` texels, padded to a 16-bit boundary.
            const size_t bytes = fourBit ? (value + 1u) / 2 : value;
            const uint8_t* run = cursor.take(bytes);
            if (!run || !cursor.skip(bytes & 1)) return false;
            for (uint32_t i = 0; i < value; ++i)
                canvas.put(fourBit ? (i & 1 ? run[i / 2] & 15 : run[i / 2] >> 4) : run[i]);
        }
        }
    }
}

}  // namespace

int decodeBmp(const uint8_t* data, size_t size, Image& image) {
    image.clear();
    ByteCursor cursor(data, size);
    BmpHeader h;
    if (!readHeader(cursor, h) || h.planes != 1 || h.width <= 0 || h.height == 0) return ImageUnsupported;
    const bool topDown = h.height < 0;
    const uint64_t width = uint64_t(h.width), height = uint64_t(topDown ? -h.height : h.height);
    const bool rgb = h.bitCount == 16 || h.bitCount == 32;
    const bool supported = (h.compression == BmpPlain && (h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 ||
                                                          h.bitCount == 24 || rgb)) ||
                           (h.compression == BmpBitFields && rgb) ||
                           (h.compression == BmpRle8 && h.bitCount == 8 && !topDown) ||
                           (h.compression == BmpRle4 && h.bitCount == 4 && !topDown);
    if (!supported) return ImageUnsupported;
    TexelFields fields;
    if (rgb && !texelFields(h, fields)) return ImageUnsupported;
    const int components = rgb ? fields.components() : 3;
    const uint64_t outBytes = checkedImageBytes(width, height, uint64_t(components));
    if (outBytes == 0 || !cursor.seek(h.dataOffset)) return ImageUnsupported;

    Palette palette;
    if (h.bitCount <= 8) readPalette(data, size, h, palette);
    const uint32_t w = uint32_t(width), hgt = uint32_t(height);
    if (h.compression == BmpPlain || h.compression == BmpBitFields) {
        // Rows padded to 4 bytes; the last row's padding may be missing.
        const size_t stride = size_t((width * h.bitCount + 31) / 32 * 4);
        const size_t rowBytes = size_t((width * h.bitCount + 7) / 8);
        if (cursor.remaining() < (height - 1) * stride + rowBytes) return ImageUnsupported;
        if (!image.pixels.allocate(size_t(outBytes))) return ImageOutOfMemory;
        for (uint32_t i = 0; i < hgt; ++i) {
            const uint32_t row = topDown ? i : hgt - 1 - i;
            const uint8_t* in = cursor.current() + size_t(i) * stride;
            uint8_t* out = image.pixels.data() + size_t(row) * w * size_t(components);
            if (rgb)
                decodeRgbRow(in, out, w, h.bitCount, fields);
            else
                decodePlainRow(in, out, w, h.bitCount, palette);
        }
    } else {
        if (!image.pixels.allocate(size_t(outBytes), true)) return ImageOutOfMemory;
        RunLengthCanvas canvas(image.pixels.data(), w, hgt, palette);
        if (!decodeRunLength(cursor, canvas, h.compression == BmpRle4)) {
            image.pixels.reset();
            return ImageUnsupported;
        }
    }
    image.describeSingleLevel(w, hgt, components);
    return ImageOk;
}

int readBmp(const char* path, Image& image) { return readFileWith(path, image, decodeBmp); }
