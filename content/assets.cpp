/*
 * Builds the list of content files, the three run files first and then the textures and music,
 * each entry pairing its path with the function that makes its bytes.
 */
#include "content/assets.h"

#include "content/level_file.h"
#include "content/settings_file.h"
#include "content/texture_assets.h"
#include "content/tour.h"

std::vector<AssetFile> allAssets() {
    std::vector<AssetFile> assets = {
        {"demo.ini", "run/demo.ini", makeSettingsFile},
        {"testbana2.t3d", "run/testbana2.t3d", makeLevelFile},
        {"path.pth", "run/path.pth", makeTourFile},
    };
    const std::vector<AssetFile> texturesAndMusic = textureAndMusicAssets();
    assets.insert(assets.end(), texturesAndMusic.begin(), texturesAndMusic.end());
    return assets;
}
