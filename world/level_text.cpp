/*
 * Turns a level file's bytes into one string of text. readLevelText reads the whole file and hands
 * its bytes to decodeLevelText, which looks for a byte-order mark in the first two; without one
 * the bytes are copied unchanged. With one, the same walk over code points runs twice, first to
 * add up the UTF-8 length and then to write the text. Every failure leaves the text empty.
 */
#include "world/level_text.h"

#include <new>

namespace {

struct Utf16Units {
    std::span<const uint8_t> bytes;  // after the byte-order mark
    bool bigEndian;

    // Halving rounds down, so an index below this count keeps at(), which checks nothing itself,
    // inside the bytes.
    size_t count() const { return bytes.size() / 2; }
    uint32_t at(size_t i) const {
        const uint32_t a = bytes[2 * i], b = bytes[2 * i + 1];
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    }
};

bool isHighSurrogate(uint32_t u) { return u >= 0xD800 && u < 0xDC00; }
bool isLowSurrogate(uint32_t u) { return u >= 0xDC00 && u < 0xE000; }

// Calls put(code point) for each character, a lone surrogate standing for U+FFFD.
template <class Put>
void forEachCodePoint(const Utf16Units& units, Put put) {
    const size_t n = units.count();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t u = units.at(i);
        // The bound is tested before the unit ahead is read: a high surrogate in last place has no
        // partner.
        if (isHighSurrogate(u) && i + 1 < n && isLowSurrogate(units.at(i + 1))) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            put(0x10000 + ((u - 0xD800) << 10) + (units.at(i + 1) - 0xDC00));
            ++i;
        } else {
            put(isHighSurrogate(u) || isLowSurrogate(u) ? 0xFFFD : u);
        }
    }
}

// Must agree with the branches of appendUtf8, since the size limit and the reserve both rest on
// this count.
size_t utf8Length(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // The lead byte takes the top four bits and the two after it six each: U+20AC becomes E2
        // 82 AC.
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

FileReadResult decodeLevelText(std::span<const uint8_t> bytes, uint64_t maxBytes, std::string& text,
                               LevelTextEncoding* encoding) {
    text.clear();
    LevelTextEncoding found = LevelTextEncoding::Bytes;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) found = LevelTextEncoding::Utf16LittleEndian;
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) found = LevelTextEncoding::Utf16BigEndian;
    if (encoding) *encoding = found;
    try {
        if (found == LevelTextEncoding::Bytes) {
            if (bytes.size() > maxBytes) return FileReadResult::TooLarge;
            text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return FileReadResult::Ok;
        }
        // Each unit gives at most three bytes, so the length is counted before anything is
        // allocated: a file within the limit may still convert to more than it.
        const Utf16Units units{bytes.subspan(2), found == LevelTextEncoding::Utf16BigEndian};
        uint64_t length = 0;
        forEachCodePoint(units, [&](uint32_t c) { length += utf8Length(c); });
        if (length > maxBytes) return FileReadResult::TooLarge;
        text.reserve(size_t(length));
        forEachCodePoint(units, [&](uint32_t c) { appendUtf8(text, c); });
        return FileReadResult::Ok;
    } catch (const std::bad_alloc&) {
        text = std::string();
        return FileReadResult::OutOfMemory;
    }
}

FileReadResult readLevelText(const char* path, uint64_t maxBytes, std::string& text, LevelTextEncoding* encoding) {
    text.clear();
    FileBytes bytes;
    const FileReadResult read = readWholeFile(path, maxBytes, bytes);
    if (read != FileReadResult::Ok) return read;
    return decodeLevelText(bytes.bytes(), maxBytes, text, encoding);
}
