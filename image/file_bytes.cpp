#include "image/file_bytes.h"

#include <sys/stat.h>

#include <cstdio>

int readFileBytes(const char* path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    FILE* file = std::fopen(path, "rb");
    if (!file) return ImageCannotOpen;
    // The size up front refuses an oversized file before reading any of it; the loop
    // still stops at the limit should the file grow meanwhile.
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
        if (uint64_t(info.st_size) > MaxImageFileBytes) {
            std::fclose(file);
            return ImageUnsupported;
        }
        bytes.reserve(size_t(info.st_size));
    }
    uint8_t chunk[65536];
    int result = ImageOk;
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (bytes.size() + got > MaxImageFileBytes) {
            result = ImageUnsupported;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (result == ImageOk && std::ferror(file)) result = ImageCannotOpen;
    std::fclose(file);
    if (result != ImageOk) bytes.clear();
    return result;
}

int readFileWith(const char* path, Image& image, int (*decode)(const uint8_t* data, size_t size, Image& image)) {
    image.clear();
    std::vector<uint8_t> bytes;
    const int result = readFileBytes(path, bytes);
    if (result != ImageOk) return result;
    return decode(bytes.data(), bytes.size(), image);
}
