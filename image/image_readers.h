#pragma once
// The format readers behind loadImage. Each readX opens the file and hands its bytes to
// decodeX, which the fuzz targets and tests call directly. Results are ImageResult codes
// (ImageOutOfMemory when an allocation failed); on success every Image field is filled and
// pixels is a new buffer the caller owns, on failure the image is left empty.

#include <cstddef>
#include <cstdint>

#include "image/image.h"

int decodeDds(const uint8_t* data, size_t size, Image& image);
int decodeTga(const uint8_t* data, size_t size, Image& image);
int decodeBmp(const uint8_t* data, size_t size, Image& image);
int decodePcx(const uint8_t* data, size_t size, Image& image);
int decodePng(const uint8_t* data, size_t size, Image& image);
int decodeJpeg(const uint8_t* data, size_t size, Image& image);
int decodeGif(const uint8_t* data, size_t size, Image& image);
// decodeGif under a lower limit than MaxDecodedBytes on what it decodes (the screen and the
// picture, as RGB texels), for a caller that must be quick on any input: a few bytes of GIF
// may declare a canvas of hundreds of megabytes that the usual limit lets through.
int decodeGifWithin(const uint8_t* data, size_t size, Image& image, uint64_t maxDecodedBytes);

int readDds(const char* path, Image& image);
int readTga(const char* path, Image& image);
int readBmp(const char* path, Image& image);
int readPcx(const char* path, Image& image);
int readPng(const char* path, Image& image);
int readJpeg(const char* path, Image& image);
int readGif(const char* path, Image& image);

// Largest file a reader takes in; larger ones are refused as unsupported.
constexpr uint64_t MaxImageFileBytes = uint64_t(512) << 20;

// A reader's file step: clears image, reads path whole (ImageCannotOpen when it cannot be
// read or is not a regular file, ImageUnsupported beyond MaxImageFileBytes, ImageOutOfMemory
// when its bytes do not fit) and hands the bytes to decode.
int readFileWith(const char* path, Image& image, int (*decode)(const uint8_t* data, size_t size, Image& image));
