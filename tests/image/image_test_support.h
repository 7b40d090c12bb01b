#pragma once
// Helpers of the image tests: little-endian fixture building, file bytes, texel access.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/image.h"

namespace image_testing {

// Appends little-endian values to a byte vector, for fixtures made in the test.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& u8(unsigned v) {
        data.push_back(uint8_t(v));
        return *this;
    }
    Bytes& u16(unsigned v) { return u8(v & 255).u8(v >> 8 & 255); }
    Bytes& u32(uint32_t v) { return u16(v & 0xffff).u16(v >> 16); }
    Bytes& text(const std::string& s) {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& fill(size_t count, unsigned v) {
        data.insert(data.end(), count, uint8_t(v));
        return *this;
    }
    Bytes& append(const std::vector<uint8_t>& more) {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    size_t size() const { return data.size(); }
};

// A grey progressive JPEG of side × side whose scans are all empty: headers only, no
// entropy-coded data, so the file stays a few kilobytes whatever the size.
inline std::vector<uint8_t> emptyScansJpeg(unsigned side, int scans) {
    Bytes b;
    auto segment = [&](unsigned marker, const std::vector<uint8_t>& body) {
        b.u8(0xff).u8(marker).u8(unsigned(body.size() + 2) >> 8).u8(unsigned(body.size() + 2) & 255).append(body);
    };
    b.u8(0xff).u8(0xd8);
    std::vector<uint8_t> quant(65, 1);
    quant[0] = 0;
    segment(0xdb, quant);
    segment(0xc2, {8, uint8_t(side >> 8), uint8_t(side), uint8_t(side >> 8), uint8_t(side), 1, 1, 0x11, 0});
    std::vector<uint8_t> huffman(18, 0);
    huffman[1] = 1;  // one code of one bit, for symbol 0
    segment(0xc4, huffman);
    for (int i = 0; i < scans; ++i) segment(0xda, {1, 1, 0x00, 0, 0, 0});  // DC first scans
    b.u8(0xff).u8(0xd9);
    return b.data;
}

// Reads a whole file into bytes. Use as ASSERT_TRUE(fileBytes(path, bytes)): a file that cannot
// be read, or is empty, stops the test with its name instead of going on with no bytes.
[[nodiscard]] inline ::testing::AssertionResult fileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in) return ::testing::AssertionFailure() << "cannot read " << path;
    if (bytes.empty()) return ::testing::AssertionFailure() << path << " is empty (or unreadable)";
    return ::testing::AssertionSuccess();
}

// The components of texel (x, y) of level 0.
inline std::vector<int> texel(const Image& image, uint32_t x, uint32_t y) {
    std::vector<int> out;
    const uint8_t* at = image.pixels.data() + (size_t(y) * image.width + x) * image.components;
    for (int c = 0; c < image.components; ++c) out.push_back(at[c]);
    return out;
}

// Decodes with stb_image (an independent decoder) to `components` per texel; empty
// when it cannot. width and height receive the size.
inline std::vector<uint8_t> stbDecode(const std::vector<uint8_t>& bytes, int components, int& width, int& height) {
    int channels = 0;
    unsigned char* decoded =
        stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, components);
    if (!decoded) return {};
    std::vector<uint8_t> out(decoded, decoded + size_t(width) * height * components);
    stbi_image_free(decoded);
    return out;
}

// An independent copy of an image, buffer included.
inline Image copyOf(const Image& image) {
    Image copy;
    copy.pixels.allocate(image.pixels.size());
    std::memcpy(copy.pixels.data(), image.pixels.data(), image.pixels.size());
    copy.width = image.width;
    copy.height = image.height;
    copy.components = image.components;
    copy.format = image.format;
    copy.levels = image.levels;
    return copy;
}

}  // namespace image_testing
