#pragma once
// Pictures of what GL drew, read back from a colour buffer and saved as PNG: F12 in the demo
// and ppltool capture, each from the finished back buffer.

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // three bytes a pixel, top row first
};

// width × height pixels of buffer (GL_FRONT or GL_BACK) from the lower-left corner. GL reads
// from the back buffer again afterwards.
RgbPicture readColourBuffer(GLenum buffer, int width, int height);

// Saves the picture as folder/screenshot-NNNN.png with the first free number from 0001, never
// over an existing file. The file's path, or empty with error saying why.
std::string saveScreenshot(const RgbPicture& picture, const std::string& folder, std::string& error);
