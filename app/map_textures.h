#pragma once
// The textures of an editor's map: each texture name it uses becomes a material of its own,
// drawn with an image named after it in a folder the user gives (--textures DIR), else with
// the demo's material of that name, else with a neutral grid of our own. An image's size is
// the texture's size, which the map's texture vectors refer to, as in the editor.
//
// The image of a texture is the first found of NAME.png, .dds, .tga, .jpg, .bmp and .pcx, the
// file name's case aside, NAME being the texture's last dotted part (Office.wall1_Mat is
// wall1_Mat). Its height map, when there is one, is NAMEBump with any of those extensions, as
// the demo's own textures are named (woodBump.png); without one the surface is lit as flat.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "image/image.h"
#include "world/editor_map.h"
#include "world/material_table.h"

// The extensions looked for, in this order.
inline constexpr const char* MapTextureExtensions[] = {"png", "dds", "tga", "jpg", "bmp", "pcx"};
// What follows a texture's name in the name of its height map.
inline constexpr const char* HeightMapSuffix = "Bump";
// The texel size of a texture found nowhere: the grid repeats as a texture of that size would.
inline constexpr int GridTextureSize = 256;
// Most entries a texture folder is listed to: beyond them, files are not found.
inline constexpr size_t MaxTextureFolderEntries = 100000;

// A folder's files, found by name whatever their case.
class TextureFolder {
public:
    // Lists dir once; problem() says why it could not be listed.
    explicit TextureFolder(const std::string& dir);
    const std::string& problem() const { return problem_; }
    const std::string& path() const { return dir_; }
    // The path of the first of name.png, .dds, .tga, .jpg, .bmp and .pcx that the folder
    // holds, its case aside; empty when none.
    std::string imageFor(std::string_view name) const;

private:
    std::string dir_;
    std::string problem_;
    std::unordered_map<std::string, std::string> byLowerName_;  // lower-case file name -> as listed
};

enum class MapTextureSource {
    Image,         // an image in the folder
    DemoMaterial,  // no image, but the demo has a material of that name
    Grid,          // found nowhere
};

struct MapMaterial {
    std::string name;  // the map's texture name; empty for the polygons that name none
    MapTextureSource source = MapTextureSource::Grid;
    int demoMaterial = -1;  // DemoMaterial: its id
    int polygons = 0;
    std::string file, heightFile;  // Image: the files read (heightFile empty: none)
    Image colour, height;          // Image: as read, until the scene takes them
    std::string problem;           // an image found but not usable, and why (the texture is then the grid)
};

struct MapMaterials {
    MaterialTable table;            // a row per MapMaterial, same order
    std::vector<MapMaterial> rows;
    std::vector<int> rowOfTexture;  // by EditorMap::textures index
    int untexturedRow = -1;
    // The names of the textures found nowhere, in the map's order.
    std::vector<std::string> foundNowhere() const;
};

// The materials of map's textures, looked for in folder (none when null) and among demo's
// rows. progress(share) is asked before each texture's images; false stops (and false is
// returned). An image that cannot be read is said through warn, once, and its texture drawn as
// the grid.
bool findMapMaterials(const EditorMap& map, const MaterialTable& demo, const TextureFolder* folder, MapMaterials& out,
                      const std::function<bool(double share)>& progress = nullptr,
                      const std::function<void(const std::string&)>& warn = nullptr);

// The grid a texture found nowhere is drawn with: a neutral grey (a mean of 128, which the
// lit world's 2 x texture x light shows as the light itself) with lighter lines, four cells to
// a side, RGB, 128 x 128 texels.
Image missingTextureGrid();

// "3 textures found nowhere, drawn as a grid: a, b, c", the names cut after `shown` of them
// ("... and 12 more"); empty when there are none.
std::string describeTexturesFoundNowhere(const std::vector<std::string>& names, size_t shown = SIZE_MAX);
