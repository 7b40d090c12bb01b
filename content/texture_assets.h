#pragma once
// The demo's textures (colour maps, height maps, sprites, font) and its music, as generated
// files below the output directory: "Textures/..." and "run/Raza.mod".

#include <vector>

#include "content/asset_file.h"

// In the order the scene loads the textures, then the music. A generator returns an empty
// vector when it cannot make its file (the font's TrueType file is missing).
std::vector<AssetFile> textureAndMusicAssets();
