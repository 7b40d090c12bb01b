/*
 * Chooses an image reader by file-name extension and runs it. The readers table ties an extension
 * to a format name and a read function, and loadImage and imageFileFormat search it through
 * readerFor, so they agree on what a path is. File contents play no part in the choice: a PNG
 * named .tga goes to readTga. readFileWith works the other way round, loading a file whole and
 * passing its bytes to the decode function its caller supplies.
 */
#include "image/load_image.h"

#include <cstring>
#include <strings.h>

#include "base/file_bytes.h"
#include "image/image_readers.h"

namespace {

struct Reader {
    const char* extension;
    const char* format;
    int (*read)(const char* path, Image& image);
};

constexpr Reader readers[] = {
    {".tga", "TGA", readTga},  {".pcx", "PCX", readPcx}, {".bmp", "BMP", readBmp}, {".jpg", "JPEG", readJpeg},
    {".jpeg", "JPEG", readJpeg}, {".png", "PNG", readPng}, {".gif", "GIF", readGif}, {".dds", "DDS", readDds},
};

// The reader for path's extension: the text from the last dot anywhere, directory names
// included ("old.maps/wood" has none the table knows), compared ignoring case.
const Reader* readerFor(const char* path) {
    // "maps/wall.tga.png" gives ".png"; the dot stays in, as in the table's entries.
    const char* dot = std::strrchr(path, '.');
    if (!dot) return nullptr;
    for (const Reader& reader : readers)
        if (!strcasecmp(dot, reader.extension)) return &reader;
    return nullptr;
}

}  // namespace

int loadImage(const char* path, Image& image) {
    image.clear();
    const Reader* reader = readerFor(path);
    return reader ? reader->read(path, image) : ImageUnsupported;
}

const char* imageFileFormat(const char* path) {
    const Reader* reader = readerFor(path);
    return reader ? reader->format : nullptr;
}

int readFileWith(const char* path, Image& image, int (*decode)(const uint8_t* data, size_t size, Image& image)) {
    image.clear();
    FileBytes bytes;
    switch (readWholeFile(path, MaxImageFileBytes, bytes)) {
    // bytes is local to this call, so decode must copy whatever the image keeps.
    case FileReadResult::Ok: return decode(bytes.data(), bytes.size(), image);
    case FileReadResult::TooLarge: return ImageUnsupported;
    case FileReadResult::OutOfMemory: return ImageOutOfMemory;
    default: return ImageCannotOpen;
    }
}
