// Truevision TGA: colour-mapped, true-colour and grey images, raw or run-length encoded.

#include <cstring>
#include <utility>

#include "image/byte_cursor.h"
#include "image/channel_order.h"
#include "image/image_readers.h"

namespace {

// TgaRunLength is a bit added to one of the other types: 10 is run-length true-colour, 8 + 2.
enum TgaImageType : uint8_t { TgaColourMapped = 1, TgaTrueColour = 2, TgaGrey = 3, TgaRunLength = 8 };
// Descriptor bits. With neither set, rows run left to right and the bottom row comes first.
constexpr uint8_t TgaRightToLeft = 0x10, TgaTopDown = 0x20;

struct TgaHeader {
    uint8_t idLength, colourMapType, imageType;
    uint16_t mapFirst, mapLength;
    uint8_t mapEntryBits;
    uint16_t width, height;
    uint8_t depth, descriptor;
};

// Reads the 18 header bytes in file order; the four skipped are the image origin. The cursor ends
// at the ID field.
bool readHeader(ByteCursor& cursor, TgaHeader& h) {
    return cursor.readU8(h.idLength) && cursor.readU8(h.colourMapType) && cursor.readU8(h.imageType) &&
           cursor.readU16(h.mapFirst) && cursor.readU16(h.mapLength) && cursor.readU8(h.mapEntryBits) &&
           cursor.skip(4) && cursor.readU16(h.width) && cursor.readU16(h.height) && cursor.readU8(h.depth) &&
           cursor.readU8(h.descriptor);
}

// 1-5-5-5 expanded by shifting alone.
inline void expand555(uint32_t v, uint8_t* rgb) {
    // The low three bits stay zero, so a full 31 becomes 248, not 255.
    rgb[0] = uint8_t(((v >> 10) & 31) << 3);
    rgb[1] = uint8_t(((v >> 5) & 31) << 3);
    rgb[2] = uint8_t((v & 31) << 3);
}

// How stored texels become output texels.
enum class TexelKind { Palette, Grey, GreyAlpha, Rgb555, Argb1555, Bgr, Bgra };

// Chosen once by chooseLayout; storedBytes sets the stride of the input texels and components that
// of the output.
struct Layout {
    TexelKind kind;
    int storedBytes;
    int components;
};

// The colour map as RGBA entries; indices outside it give opaque black.
struct ColourMap {
    PixelBuffer rgba;  // 4 bytes per entry
    // The pixel value that selects entry 0: with first 16, pixel value 20 takes entry 4.
    uint32_t first = 0;
    bool hasAlpha = false;
};

// An ImageResult code.
int readColourMap(ByteCursor& cursor, const TgaHeader& h, ColourMap& map) {
    // Rounded up to whole bytes, so a 15-bit entry takes two.
    const size_t entryBytes = (size_t(h.mapEntryBits) + 7) / 8;
    // Taken before the map is judged usable, because the pixel data starts behind it even when its
    // entries are ignored.
    const uint8_t* entries = cursor.take(entryBytes * h.mapLength);
    if (!entries) return ImageUnsupported;
    // Success with rgba left empty, which chooseLayout takes to mean there is no map.
    if (h.colourMapType != 1 || h.mapLength == 0) return ImageOk;
    if (h.mapEntryBits != 8 && h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 &&
        h.mapEntryBits != 32)
        return ImageUnsupported;
    map.first = h.mapFirst;
    map.hasAlpha = h.mapEntryBits == 32;
    if (!map.rgba.allocate(size_t(h.mapLength) * 4)) return ImageOutOfMemory;
    for (size_t i = 0; i < h.mapLength; ++i) {
        const uint8_t* e = entries + i * entryBytes;
        uint8_t* out = map.rgba.data() + i * 4;
        // Stands for all but 32-bit entries; the top bit of a 16-bit entry is not read as alpha.
        out[3] = 255;
        switch (h.mapEntryBits) {
        case 8: out[0] = out[1] = out[2] = e[0]; break;
        case 15:
        case 16: expand555(uint32_t(e[0] | e[1] << 8), out); break;
        default:
            // Entries are stored blue first.
            out[0] = e[2];
            out[1] = e[1];
            out[2] = e[0];
            if (h.mapEntryBits == 32) out[3] = e[3];
        }
    }
    return ImageOk;
}

bool chooseLayout(const TgaHeader& h, const ColourMap& map, Layout& layout) {
    // Drops the run-length bit, so 10 is judged as 2; packing does not affect the layout.
    const uint8_t base = h.imageType & ~TgaRunLength;
    if (base != TgaColourMapped && base != TgaTrueColour && base != TgaGrey) return false;
    const bool alphaBits = (h.descriptor & 15) != 0;
    switch (h.depth) {
    // With a map loaded, even a file marked true-colour is read as indices at this depth.
    case 8:
        // An 8-bit file without a colour map can only be grey.
        if (base != TgaGrey && !map.rgba.empty())
            layout = {TexelKind::Palette, 1, map.hasAlpha ? 4 : 3};
        else
            layout = {TexelKind::Grey, 1, 3};
        return true;
    case 15: layout = {TexelKind::Rgb555, 2, 3}; return base == TgaTrueColour;
    // Colour texels get four components here even when the descriptor declares no alpha bits;
    // convertRow then fills alpha with 255.
    case 16:
        if (base == TgaGrey)
            layout = {TexelKind::GreyAlpha, 2, 4};
        else
            layout = {alphaBits ? TexelKind::Argb1555 : TexelKind::Rgb555, 2, 4};
        return base != TgaColourMapped;
    case 24: layout = {TexelKind::Bgr, 3, 3}; return base == TgaTrueColour;
    case 32: layout = {TexelKind::Bgra, 4, 4}; return base == TgaTrueColour;
    default: return false;
    }
}

// Expands run-length packets into count stored texels; false when the data ends first.
// A packet running past the image stops at its end.
bool unpackRunLength(ByteCursor& cursor, uint8_t* out, size_t count, int storedBytes) {
    // Counts texels, not bytes.
    size_t done = 0;
    while (done < count) {
        uint8_t packet;
        if (!cursor.readU8(packet)) return false;
        // The low seven bits hold the count less one, giving 1 to 128. 0x83 repeats one stored
        // texel four times; 0x03 is followed by four texels of its own.
        size_t run = (packet & 0x7f) + 1u;
        // Keeps the writes inside out, which has room for count texels. At least one texel is left
        // here, so each pass advances.
        if (run > count - done) run = count - done;
        uint8_t* at = out + done * storedBytes;
        if (packet & 0x80) {
            const uint8_t* texel = cursor.take(storedBytes);
            if (!texel) return false;
            for (size_t i = 0; i < run; ++i) std::memcpy(at + i * storedBytes, texel, storedBytes);
        } else if (!cursor.readBytes(at, run * storedBytes)) {
            return false;
        }
        done += run;
    }
    return true;
}

// Converts one row: in must hold width × storedBytes bytes and out must have room for width ×
// components.
void convertRow(const uint8_t* in, uint8_t* out, uint32_t width, const Layout& layout, const ColourMap& map) {
    switch (layout.kind) {
    case TexelKind::Palette: {
        const size_t entries = map.rgba.size() / 4;
        for (uint32_t x = 0; x < width; ++x, out += layout.components) {
            const uint32_t index = in[x] - map.first;  // wraps above the map when below first
            static const uint8_t black[4] = {0, 0, 0, 255};
            // One comparison covers both ends: with first 16, pixel value 10 wraps to 4294967290,
            // beyond any map, and gives black.
            const uint8_t* entry = index < entries ? map.rgba.data() + size_t(index) * 4 : black;
            // With three components the entry's alpha byte is left behind.
            std::memcpy(out, entry, size_t(layout.components));
        }
        break;
    }
    case TexelKind::Grey:
        for (uint32_t x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = in[x];
        break;
    case TexelKind::GreyAlpha:
        for (uint32_t x = 0; x < width; ++x, in += 2, out += 4) {
            out[0] = out[1] = out[2] = in[0];
            out[3] = in[1];
        }
        break;
    case TexelKind::Rgb555:
    case TexelKind::Argb1555:
        for (uint32_t x = 0; x < width; ++x, in += 2, out += layout.components) {
            const uint32_t v = uint32_t(in[0] | in[1] << 8);
            expand555(v, out);
            // In Argb1555 the top bit decides: 0x8000 gives 255 and 0x7fff gives 0. Rgb555 is
            // opaque whatever that bit holds.
            if (layout.components == 4) out[3] = layout.kind == TexelKind::Rgb555 || (v & 0x8000) ? 255 : 0;
        }
        break;
    case TexelKind::Bgr: bgrToRgb(in, out, width); break;
    case TexelKind::Bgra: bgraToRgba(in, out, width); break;
    }
}

// Swaps texels from both ends towards the middle, component by component so the channel order
// holds. The width must be at least 1, or width - 1 would wrap.
void mirrorRow(uint8_t* row, uint32_t width, int components) {
    for (uint32_t a = 0, b = width - 1; a < b; ++a, --b)
        for (int c = 0; c < components; ++c) std::swap(row[a * components + c], row[b * components + c]);
}

}  // namespace

int decodeTga(const uint8_t* data, size_t size, Image& image) {
    image.clear();
    ByteCursor cursor(data, size);
    TgaHeader h;
    ColourMap map;
    Layout layout;
    // The ID field lies between the header and the colour map, so it must be skipped before
    // readColourMap runs.
    if (!readHeader(cursor, h) || !cursor.skip(h.idLength)) return ImageUnsupported;
    const int mapResult = readColourMap(cursor, h, map);
    if (mapResult != ImageOk) return mapResult;
    if (!chooseLayout(h, map, layout)) return ImageUnsupported;
    // The limits are checked before the pixel-sized buffers are allocated.
    const uint64_t outBytes = checkedImageBytes(h.width, h.height, uint64_t(layout.components));
    if (outBytes == 0) return ImageUnsupported;

    const size_t texels = size_t(h.width) * h.height;
    const size_t storedBytes = texels * size_t(layout.storedBytes);
    // Declared outside the branch because stored may point into it until the last row is
    // converted.
    PixelBuffer unpacked;
    const uint8_t* stored;
    if (h.imageType & TgaRunLength) {
        if (!unpacked.allocate(storedBytes)) return ImageOutOfMemory;
        if (!unpackRunLength(cursor, unpacked.data(), texels, layout.storedBytes)) return ImageUnsupported;
        stored = unpacked.data();
    } else {
        stored = cursor.take(storedBytes);
        if (!stored) return ImageUnsupported;
    }

    // Allocated after the stored texels are known to be complete, so a file that ends early fails
    // with the image still empty.
    if (!image.pixels.allocate(size_t(outBytes))) return ImageOutOfMemory;
    const size_t inStride = size_t(h.width) * layout.storedBytes;
    const size_t outStride = size_t(h.width) * layout.components;
    const bool topDown = h.descriptor & TgaTopDown;
    for (uint32_t y = 0; y < h.height; ++y) {
        // Output rows run top first. In a bottom-up file of height 4, output row 0 comes from
        // stored row 3.
        const uint32_t storedRow = topDown ? y : h.height - 1 - y;
        uint8_t* out = image.pixels.data() + y * outStride;
        convertRow(stored + storedRow * inStride, out, h.width, layout, map);
        // Works on the converted row, hence the output component count; the stored bytes are
        // const.
        if (h.descriptor & TgaRightToLeft) mirrorRow(out, h.width, layout.components);
    }
    image.describeSingleLevel(h.width, h.height, layout.components);
    return ImageOk;
}

int readTga(const char* path, Image& image) { return readFileWith(path, image, decodeTga); }
