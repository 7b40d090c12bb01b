#pragma once
// Whole-file reading for the readers, which all decode from memory.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image.h"

// Largest file a reader takes in; larger ones are refused as unsupported.
constexpr uint64_t MaxImageFileBytes = uint64_t(512) << 20;

// Reads the file into bytes: ImageOk, ImageCannotOpen, or ImageUnsupported when it is
// larger than MaxImageFileBytes.
int readFileBytes(const char* path, std::vector<uint8_t>& bytes);

// A reader's file step: clears image, reads path whole and hands the bytes to decode.
int readFileWith(const char* path, Image& image, int (*decode)(const uint8_t* data, size_t size, Image& image));
