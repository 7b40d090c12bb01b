#pragma once
// The demo's textures (colour maps, height maps, sprites, font) and its music, as generated
// files below the output directory: "Textures/..." and "run/Raza.mod".

#include <vector>

#include "content/asset_file.h"

std::vector<AssetFile> textureAndMusicAssets();
