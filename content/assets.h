#pragma once
// Every file of the demo's content, as `ppltool make-assets` writes it.

#include <vector>

#include "content/asset_file.h"

std::vector<AssetFile> allAssets();
