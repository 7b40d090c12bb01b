/*
 * Turns GL's bottom-first pixel rows into a top-first PNG under the build tree.
 */
#include "tests/support/test_pictures.h"

#include <algorithm>
#include <filesystem>

#include "image/png_writer.h"
#include "tests/support/test_paths.h"

namespace testing_pictures {

std::string picturePath(const std::string& name) {
    const std::string dir = testing_paths::binaryDir() + "/test-pictures";
    std::filesystem::create_directories(dir);
    return dir + "/" + name + ".png";
}

std::string savePicture(const std::string& name, const std::vector<unsigned char>& bottomFirstRgba, int width,
                        int height) {
    const size_t row = size_t(width) * 4;
    // The signs are tested first, because a negative size cast to size_t would become huge. A
    // longer buffer is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || bottomFirstRgba.size() < row * size_t(height)) return {};
    std::vector<unsigned char> topFirst(row * size_t(height));
    // With width 2 and height 3 a row is 8 bytes, so y = 0 copies from offset 16, the last row.
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomFirstRgba[size_t(height - 1 - y) * row], row, &topFirst[size_t(y) * row]);
    const std::string path = picturePath(name);
    std::string error;
    return writePng(path, topFirst.data(), uint32_t(width), uint32_t(height), 4, error) ? path : std::string();
}

}  // namespace testing_pictures
