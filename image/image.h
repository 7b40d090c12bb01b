#pragma once
// The decoded picture passed between the readers, the filters and the upload.

#include <cstddef>
#include <cstdint>

// Result codes of loadImage, every reader and the filters.
enum ImageResult : int {
    ImageOk = 0,
    ImageCannotOpen = 1,
    ImageUnsupported = 2,   // unknown extension, wrong format, unsupported variant, bad data
    ImageDecoderError = 3,  // the PNG or JPEG library reported an error
    ImageNotApplicable = 4, // a filter that does not apply to this image
    ImageOutOfMemory = 5,   // the decoded image, or the decoder's working memory, could not be had
};

// Short English meaning of a result code, for messages.
const char* imageResultText(int result);

// Bits 0 to 30 of Image::format: the compression kind.
constexpr uint32_t CompressionNone = 0;
constexpr uint32_t CompressionDxt1 = 1;
constexpr uint32_t CompressionDxt3 = 2;
constexpr uint32_t CompressionDxt5 = 3;
constexpr uint32_t CompressionMask = 0x7fffffffu;
// Bit 31 of Image::format: pixels holds mip levels behind level 0 (Image::levels of them).
constexpr uint32_t MipChainBit = 0x80000000u;

// Texture flag word bit read by the upload: build mip levels as renormalised normals.
constexpr uint32_t NormalMapFlag = 1u;

// Owner of a malloc'ed texel buffer. Move-only; frees on destruction or on reset.
class PixelBuffer {
public:
    PixelBuffer() = default;
    ~PixelBuffer() { reset(); }
    PixelBuffer(PixelBuffer&& other) noexcept : data_(other.data_), size_(other.size_) {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    // Replaces the buffer by a new one of size bytes (zeroed when asked); false when the
    // allocation failed, leaving the buffer empty.
    bool allocate(size_t size, bool zeroed = false);
    // Takes over a buffer from malloc (the C decoder paths hand theirs over this way).
    void adopt(unsigned char* data, size_t size);
    void reset();

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return data_ == nullptr; }

private:
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

struct Image {
    PixelBuffer pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t components = 0;  // bytes per texel: 1 luminance, 2 du/dv, 3 RGB, 4 RGBA
    uint32_t format = 0;     // compression kind | MipChainBit
    // Mip levels held in pixels, level 0 included, when MipChainBit is set; a cut-short
    // chain holds fewer than the whole chain. 0 with MipChainBit means the whole chain.
    uint32_t levels = 0;

    // The fields of one uncompressed level held in pixels.
    void describeSingleLevel(uint32_t levelWidth, uint32_t levelHeight, int32_t levelComponents) {
        width = levelWidth;
        height = levelHeight;
        components = levelComponents;
        format = CompressionNone;
        levels = 1;
    }
    uint32_t compression() const { return format & CompressionMask; }
    bool hasMipChain() const { return (format & MipChainBit) != 0; }
    void clear() { *this = Image(); }
};

// Limits every reader applies before allocating.
constexpr uint32_t MaxImageSide = 16384;
constexpr uint64_t MaxDecodedBytes = uint64_t(256) << 20;

// width × height × components in bytes when the image is within the limits; 0 otherwise
// (zero sides included).
uint64_t checkedImageBytes(uint64_t width, uint64_t height, uint64_t components);
