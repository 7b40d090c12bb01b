#pragma once
// The one entry for reading an image file: the reader is chosen by the file-name extension.

#include "image/image.h"

// Reads path into image (whose previous contents are dropped); an ImageResult code.
int loadImage(const char* path, Image& image);

// The format loadImage would read path as ("DDS", "PNG", ...), null when none.
const char* imageFileFormat(const char* path);
