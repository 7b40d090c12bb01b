// ppltool image: what an image file holds, and its decoded texels as PNG.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/dxt_decode.h"
#include "image/image.h"
#include "image/image_filters.h"
#include "image/load_image.h"
#include "image/mip_chain.h"
#include "image/png_writer.h"
#include "tools/commands.h"

namespace {

void printHelp(FILE* out) {
    std::fprintf(out,
                 "usage: ppltool image info FILE\n"
                 "       ppltool image decode FILE OUT.png [--level N] [--normal-map]\n"
                 "\n"
                 "info    prints the format, size, components, format word, mip levels and\n"
                 "        whether the texels are compressed\n"
                 "decode  writes the decoded first level (or level N) as PNG with the\n"
                 "        components as decoded; --normal-map turns the height map into a\n"
                 "        normal map first (its levels then average normals)\n"
                 "\n"
                 "Reads DDS (DXT1/3/5), TGA, BMP, PCX, PNG, JPEG and GIF, chosen by extension.\n");
}

// The default keeps an unlisted kind printable, as the result goes straight to a %s.
const char* compressionName(uint32_t kind) {
    switch (kind) {
    case CompressionNone: return "no";
    case CompressionDxt1: return "yes (DXT1)";
    case CompressionDxt3: return "yes (DXT3)";
    case CompressionDxt5: return "yes (DXT5)";
    default: return "unknown";
    }
}

// Prints the failure itself, so a caller only has to return 1.
bool load(const char* path, Image& image) {
    const int result = loadImage(path, image);
    if (result == ImageOk) return true;
    std::fprintf(stderr, "ppltool image: %s: %s (result %d)\n", path, imageResultText(result), result);
    return false;
}

// Nothing is decompressed here, so the lines describe the image as loaded, with its compression.
int runInfo(const char* path) {
    Image image;
    if (!load(path, image)) return 1;
    std::printf("format: %s\n", imageFileFormat(path));
    std::printf("width: %u\nheight: %u\ncomponents: %d\n", image.width, image.height, image.components);
    std::printf("format word: 0x%08x\n", image.format);
    std::printf("mip levels: %u\n", storedLevelCount(image));
    std::printf("compressed: %s\n", compressionName(image.compression()));
    return 0;
}

// Accepts 0 to 31 and leaves level untouched on failure.
bool parseLevel(const char* text, uint32_t& level) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    // An empty text would otherwise pass as 0, and *end catches a tail such as "3x". strtoul
    // accepts a minus sign and wraps the value, so that is refused by its character. An overflow
    // yields the largest value and fails the limit of 31.
    if (!*text || *end || value > 31 || text[0] == '-') return false;
    level = uint32_t(value);
    return true;
}

// Level `level` of the uncompressed image as its own image: taken from a stored chain,
// or built from level 0 by the mip filter the upload would use.
bool selectLevel(Image& image, uint32_t level, uint32_t flags, std::string& error) {
    const uint32_t stored = storedLevelCount(image);
    // An image with a stored chain gives only the levels it holds, even when its size would allow
    // more. Without a chain, any level the size allows can be built.
    if (level >= mipChainLevelCount(image.width, image.height) || (image.hasMipChain() && level >= stored)) {
        error = "the image has no level " + std::to_string(level);
        return false;
    }
    uint32_t width = image.width, height = image.height;
    // Uses the size of level 0, so it must come before the loop that shrinks width and height to
    // the chosen level's.
    const size_t offset = size_t(levelOffset(width, height, image.components, CompressionNone, level));
    for (uint32_t i = 0; i < level; ++i) {
        width = nextMipSide(width);
        height = nextMipSide(height);
    }
    PixelBuffer out;
    const size_t bytes = size_t(width) * height * image.components;
    if (!out.allocate(bytes)) {
        error = "out of memory";
        return false;
    }
    // A stored level is copied as it is, not filtered again, so it keeps the file's own texels.
    if (level < stored) {
        std::memcpy(out.data(), image.pixels.data() + offset, bytes);
    } else {
        PixelBuffer current;
        uint32_t w = image.width, h = image.height;
        const uint8_t* source = image.pixels.data();
        // Each pass halves the result of the one before. For level 2 the first pass reads the
        // image and makes level 1, the second reads level 1 and makes level 2.
        for (uint32_t i = 0; i < level; ++i) {
            PixelBuffer next;
            if (!next.allocate(size_t(nextMipSide(w)) * nextMipSide(h) * image.components)) {
                error = "out of memory";
                return false;
            }
            downsampleLevel(next.data(), source, w, h, image.components, flags);
            w = nextMipSide(w);
            h = nextMipSide(h);
            // The old buffer is still the source while downsampleLevel reads it, so it is replaced
            // only now, and source must then be pointed at the new one.
            current = std::move(next);
            source = current.data();
        }
        std::memcpy(out.data(), current.data(), bytes);
    }
    // The pixels are replaced only after the last read from them. Size, format and level count
    // change with them, so the image describes exactly one plain level.
    image.pixels = std::move(out);
    image.width = width;
    image.height = height;
    image.format = CompressionNone;
    image.levels = 1;
    return true;
}

// Options may stand anywhere among the names; the first plain word is the input, the second the
// output.
int runDecode(int argc, char** argv) {
    const char* input = nullptr;
    const char* output = nullptr;
    uint32_t level = 0;
    bool normalMap = false;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--normal-map")) {
            normalMap = true;
        } else if (!std::strcmp(argv[i], "--level")) {
            if (i + 1 >= argc || !parseLevel(argv[i + 1], level)) {
                std::fprintf(stderr, "ppltool image: --level needs a level number\n");
                return 2;
            }
            // Skips the level number, which would otherwise be taken for a file name.
            ++i;
        } else if (argv[i][0] == '-' && argv[i][1]) {
            // A lone "-" does not get here; it counts as a file name.
            std::fprintf(stderr, "ppltool image: unknown option '%s'\n", argv[i]);
            return 2;
        } else if (!input) {
            input = argv[i];
        } else if (!output) {
            output = argv[i];
        } else {
            std::fprintf(stderr, "ppltool image: too many arguments\n");
            return 2;
        }
    }
    // The output is set only after the input, so this one test covers both being missing.
    if (!output) {
        printHelp(stderr);
        return 2;
    }
    Image image;
    if (!load(input, image)) return 1;
    if (image.compression() != CompressionNone && decompressImage(image) != ImageOk) {
        std::fprintf(stderr, "ppltool image: %s: the compressed levels cannot be decoded\n", input);
        return 1;
    }
    if (normalMap) {
        // Done on level 0 before a level is chosen, so that smaller levels are built from normals
        // instead of heights.
        const int result = convertHeightToNormalMap(image);
        if (result != ImageOk) {
            std::fprintf(stderr, "ppltool image: %s: no normal map: %s (result %d)\n", input,
                         imageResultText(result), result);
            return 1;
        }
    }
    std::string error;
    // The flag tells the mip filter that the texels are normals. The PNG is written only if the
    // level was found, and either failure leaves its reason in error.
    if (!selectLevel(image, level, normalMap ? NormalMapFlag : 0, error) ||
        !writePng(output, image.pixels.data(), image.width, image.height, image.components, error)) {
        std::fprintf(stderr, "ppltool image: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// argv[0] is the word after the command's name, not the program.
int runImageCommand(int argc, char** argv) {
    if (argc >= 1 && (!std::strcmp(argv[0], "--help") || !std::strcmp(argv[0], "-h"))) {
        printHelp(stdout);
        return 0;
    }
    // info takes exactly one file, and any other count falls through to the usage text. decode
    // checks its own arguments, without the leading word.
    if (argc == 2 && !std::strcmp(argv[0], "info")) return runInfo(argv[1]);
    if (argc >= 1 && !std::strcmp(argv[0], "decode")) return runDecode(argc - 1, argv + 1);
    printHelp(stderr);
    return 2;
}
