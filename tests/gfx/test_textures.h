#pragma once
// Image files for texture tests, written once per process into a temporary directory.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/png_writer.h"
#include "tests/support/test_paths.h"

namespace gfx_testing {

inline const std::string& textureDir() {
    static const std::string dir = testing_paths::makeTempDir();
    return dir;
}

// A PNG of width × height texels of `components` (1 to 4), top row first.
inline std::string writePngFile(const std::string& name, const std::vector<uint8_t>& texels, uint32_t width,
                                uint32_t height, int components) {
    const std::string path = textureDir() + "/" + name;
    std::string error;
    EXPECT_TRUE(writePng(path, texels.data(), width, height, components, error)) << error;
    return path;
}

// A PNG whose bytes count up in steps of 7.
inline std::string writeTestPng(const std::string& name, uint32_t width, uint32_t height, int components) {
    std::vector<uint8_t> texels(size_t(width) * height * components);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 7);
    return writePngFile(name, texels, width, height, components);
}

}  // namespace gfx_testing
