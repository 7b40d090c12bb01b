// The table of generated files: names, places and reproducible bytes.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/assets.h"

namespace {

TEST(Assets, NamesAreUniqueAndFilesLandInTheRunOrTextureFolder) {
    std::set<std::string> names, paths;
    for (const AssetFile& asset : allAssets()) {
        EXPECT_TRUE(names.insert(asset.name).second) << asset.name;
        EXPECT_TRUE(paths.insert(asset.relativePath).second) << asset.relativePath;
        const bool inRun = asset.relativePath == "run/" + asset.name;
        const bool inTextures = asset.relativePath == "Textures/" + asset.name;
        EXPECT_TRUE(inRun || inTextures) << asset.relativePath;
        EXPECT_NE(asset.make, nullptr);
    }
    for (const char* runFile : {"demo.ini", "testbana2.t3d", "path.pth"}) EXPECT_EQ(names.count(runFile), 1u) << runFile;
}

TEST(Assets, RunFilesAreTheSameBytesEachTime) {
    // The textures' and music's own tests cover theirs; a whole tool run twice covers all.
    for (const AssetFile& asset : allAssets()) {
        if (asset.relativePath.rfind("run/", 0) != 0) continue;
        const std::vector<uint8_t> first = asset.make();
        EXPECT_FALSE(first.empty()) << asset.name;
        EXPECT_EQ(first, asset.make()) << asset.name;
    }
}

}  // namespace
