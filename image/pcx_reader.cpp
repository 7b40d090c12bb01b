// ZSoft PCX: 8-bit paletted (one plane) and 24-bit (three planes), run-length encoded.

#include <cstring>

#include "image/byte_cursor.h"
#include "image/image_readers.h"

namespace {

constexpr size_t HeaderBytes = 128;
// 256 colours of three bytes each, so any 8-bit index has an entry.
constexpr size_t PaletteBytes = 768;
constexpr uint8_t PaletteMarker = 0x0c;

struct PcxHeader {
    uint8_t manufacturer, version, encoding, bitsPerPixel;
    uint16_t xMin, yMin, xMax, yMax;
    uint8_t planes;
    uint16_t bytesPerLine;
};

// Reads in file order and stops at the first step that fails. The fields up to yMax fill bytes 0
// to 11; planes sits at byte 65. The last seek leaves the cursor on the first scan-line byte,
// where ScanLineDecoder starts.
bool readHeader(ByteCursor& cursor, PcxHeader& h) {
    return cursor.readU8(h.manufacturer) && cursor.readU8(h.version) && cursor.readU8(h.encoding) &&
           cursor.readU8(h.bitsPerPixel) && cursor.readU16(h.xMin) && cursor.readU16(h.yMin) &&
           cursor.readU16(h.xMax) && cursor.readU16(h.yMax) && cursor.seek(65) && cursor.readU8(h.planes) &&
           cursor.readU16(h.bytesPerLine) && cursor.seek(HeaderBytes);
}

// The byte stream of the scan lines. Runs may cross from one line into the next.
class ScanLineDecoder {
public:
    ScanLineDecoder(ByteCursor& cursor, bool runLength) : cursor_(cursor), runLength_(runLength) {}
    // Fills count bytes; false when the data ends first.
    bool read(uint8_t* out, size_t count) {
        if (!runLength_) return cursor_.readBytes(out, count);
        size_t done = 0;
        while (done < count) {
            if (pending_ == 0) {
                uint8_t c;
                if (!cursor_.readU8(c)) return false;
                // The two top bits mark a run and the low six give its length: 0xc5 0x20 stands
                // for five bytes of 0x20. A literal of 0xc0 or more therefore has to be stored as
                // a run of one, such as 0xc1 0xff.
                if (c >= 0xc0) {
                    // A count of zero (0xc0) still uses up its value byte; pending_ stays 0 and
                    // the loop reads the next code.
                    pending_ = c - 0xc0u;
                    if (!cursor_.readU8(value_)) return false;
                } else {
                    pending_ = 1;
                    value_ = c;
                }
                continue;
            }
            // Writes no more than the caller asked for. With 10 pending and 4 bytes left in the
            // line, 4 are written and 6 wait for the next call.
            const size_t n = pending_ < count - done ? pending_ : count - done;
            std::memset(out + done, value_, n);
            done += n;
            pending_ -= n;
        }
        return true;
    }

private:
    ByteCursor& cursor_;
    bool runLength_;
    // What remains of the current run, with its value_, kept between calls to read.
    size_t pending_ = 0;
    uint8_t value_ = 0;
};

// The VGA palette behind the marker byte at the end of the file; a grey ramp without one.
void readPalette(const uint8_t* data, size_t size, uint8_t palette[PaletteBytes]) {
    // The marker stands 769 bytes before the end, and the size test keeps that position behind the
    // header.
    if (size >= HeaderBytes + PaletteBytes + 1 && data[size - PaletteBytes - 1] == PaletteMarker) {
        std::memcpy(palette, data + size - PaletteBytes, PaletteBytes);
        return;
    }
    for (size_t i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = uint8_t(i);
}

}  // namespace

int decodePcx(const uint8_t* data, size_t size, Image& image) {
    image.clear();
    ByteCursor cursor(data, size);
    PcxHeader h;
    if (!readHeader(cursor, h) || h.manufacturer != 0x0a || h.encoding > 1) return ImageUnsupported;
    if (h.bitsPerPixel != 8 || (h.planes != 1 && h.planes != 3)) return ImageUnsupported;
    if (h.xMax < h.xMin || h.yMax < h.yMin) return ImageUnsupported;
    // The bounds are inclusive: xMin 0 and xMax 319 make 320 columns. The check above keeps the
    // differences from going negative.
    const uint32_t width = uint32_t(h.xMax - h.xMin) + 1, height = uint32_t(h.yMax - h.yMin) + 1;
    const uint64_t outBytes = checkedImageBytes(width, height, 3);
    // Each plane of a scan line takes bytesPerLine bytes, which may pad the width.
    if (outBytes == 0 || h.bytesPerLine < width) return ImageUnsupported;

    uint8_t palette[PaletteBytes];
    // The palette is found from the end of the data, so the cursor stays at the scan lines.
    if (h.planes == 1) readPalette(data, size, palette);
    PixelBuffer line;
    // Padding is decoded with the rest, or the next line would start inside it. The loops below
    // read width bytes of each plane and pass over the padding.
    const size_t lineBytes = size_t(h.bytesPerLine) * h.planes;
    if (!line.allocate(lineBytes) || !image.pixels.allocate(size_t(outBytes))) return ImageOutOfMemory;
    ScanLineDecoder decoder(cursor, h.encoding == 1);
    for (uint32_t y = 0; y < height; ++y) {
        // Data that ends early fails the whole image, and the rows already converted are dropped.
        if (!decoder.read(line.data(), lineBytes)) {
            image.pixels.reset();
            return ImageUnsupported;
        }
        uint8_t* out = image.pixels.data() + size_t(y) * width * 3;
        if (h.planes == 1) {
            for (uint32_t x = 0; x < width; ++x) std::memcpy(out + 3 * x, palette + 3 * line.data()[x], 3);
        } else {
            const uint8_t* red = line.data();
            // A line holds its planes one after another, each bytesPerLine long; stepping by width
            // would land in the padding of the plane before.
            const uint8_t* green = red + h.bytesPerLine;
            const uint8_t* blue = green + h.bytesPerLine;
            for (uint32_t x = 0; x < width; ++x) {
                out[3 * x] = red[x];
                out[3 * x + 1] = green[x];
                out[3 * x + 2] = blue[x];
            }
        }
    }
    image.describeSingleLevel(width, height, 3);
    return ImageOk;
}

int readPcx(const char* path, Image& image) { return readFileWith(path, image, decodePcx); }
