#pragma once
// Pictures that GL tests keep for people to look at, in test-pictures/ of the build tree.

#include <string>
#include <vector>

namespace testing_pictures {

// test-pictures/<name>.png in the build tree; the folder is made when missing.
std::string picturePath(const std::string& name);

// Writes RGBA pixels in glReadPixels order (bottom row first) as test-pictures/<name>.png,
// top row first as viewers expect. Returns the path, or an empty string when it failed.
std::string savePicture(const std::string& name, const std::vector<unsigned char>& bottomFirstRgba, int width,
                        int height);

}  // namespace testing_pictures
