#include "content/assets.h"

#include "content/level_file.h"
#include "content/settings_file.h"
#include "content/tour.h"

std::vector<AssetFile> allAssets() {
    std::vector<AssetFile> assets = {
        {"demo.ini", "run/demo.ini", makeSettingsFile},
        {"testbana2.t3d", "run/testbana2.t3d", makeLevelFile},
        {"path.pth", "run/path.pth", makeTourFile},
    };
    // TEXTURE-AND-MUSIC-ASSETS: the textures, font, sprites and music are appended here.
    return assets;
}
