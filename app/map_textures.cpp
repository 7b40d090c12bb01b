/*
 * Finds something to draw for each texture name in an editor's map. A TextureFolder indexes a
 * directory once, and findMapMaterials then queries that index per texture, loads what it finds
 * and otherwise falls back to the demo's table or the grid. Table rows, material rows and the
 * texture-to-row list grow together, in the map's order. The remaining functions supply the grid's
 * pixels and the wording for names left without a material.
 */
#include "app/map_textures.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/ascii_case.h"
#include "base/file_problem.h"
#include "image/load_image.h"

namespace {

// Index keys and lookups both pass through here, which is what makes them meet whatever their
// case.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

// What went wrong with an image file, for a message after "cannot use ...: ".
std::string imageProblem(const std::string& path, int loaded) {
    if (loaded == ImageOutOfMemory) return "it does not fit in memory";
    std::string why = fileProblem(path);
    if (!why.empty()) return why;
    const char* format = imageFileFormat(path.c_str());
    return format ? std::string("not an image the ") + format + " reader can decode" : "its name gives no image format";
}

}  // namespace

// The error_code overloads keep a bad path from throwing out of the constructor; the index then
// stays empty and lookups find nothing.
TextureFolder::TextureFolder(const std::string& dir) : dir_(dir) {
    std::error_code code;
    if (!std::filesystem::is_directory(dir, code)) {
        problem_ = std::filesystem::exists(dir, code) ? "not a folder" : "no such folder";
        return;
    }
    std::filesystem::directory_iterator it(dir, code), end;
    if (code) {
        problem_ = "it cannot be listed: " + code.message();
        return;
    }
    size_t entries = 0;
    for (; it != end && entries < MaxTextureFolderEntries; it.increment(code), ++entries) {
        if (code) break;
        const std::string name = it->path().filename().string();
        // Two names that differ only in case: the one first in byte order, whatever order the
        // folder lists them in.
        auto [at, added] = byLowerName_.emplace(lowered(name), name);
        // emplace leaves an existing entry alone, so the smaller spelling is put in by hand: of
        // wall.png and Wall.png, Wall.png stays, as W sorts before w.
        if (!added && name < at->second) at->second = name;
    }
}

std::string TextureFolder::imageFor(std::string_view name) const {
    // Without this, an empty name would match a file called just ".png".
    if (name.empty()) return {};
    for (const char* extension : MapTextureExtensions) {
        const auto at = byLowerName_.find(lowered(name) + "." + extension);
        // The spelling as listed is returned, since a case-sensitive file system opens no other.
        if (at != byLowerName_.end()) return dir_ + "/" + at->second;
    }
    return {};
}

// The row for untextured polygons is a Grid row too; its empty name keeps it out.
std::vector<std::string> MapMaterials::foundNowhere() const {
    std::vector<std::string> names;
    for (const MapMaterial& row : rows)
        if (row.source == MapTextureSource::Grid && !row.name.empty()) names.push_back(row.name);
    return names;
}

bool findMapMaterials(const EditorMap& map, const MaterialTable& demo, const TextureFolder* folder, MapMaterials& out,
                      const std::function<bool(double share)>& progress,
                      const std::function<void(const std::string&)>& warn) {
    out = MapMaterials();
    const auto say = [&](const std::string& text) {
        if (warn) warn(text);
    };
    for (size_t t = 0; t < map.textures.size(); ++t) {
        // With four textures the shares are 0, 0.25, 0.5 and 0.75. A stop leaves out with the rows
        // made so far and untexturedRow at -1.
        if (progress && !progress(double(t) / double(map.textures.size()))) return false;
        const MapTexture& texture = map.textures[t];
        MapMaterial row;
        row.name = texture.name;
        row.polygons = texture.polygons;
        int width = GridTextureSize, height = GridTextureSize, flags = 0;
        const std::string file = folder ? folder->imageFor(texture.name) : std::string();
        if (!file.empty()) {
            const int loaded = loadImage(file.c_str(), row.colour);
            if (loaded == ImageOk) {
                row.source = MapTextureSource::Image;
                row.file = file;
                width = int(row.colour.width);
                height = int(row.colour.height);
                // folder cannot be null here: a non-empty file came from it.
                row.heightFile = folder->imageFor(texture.name + HeightMapSuffix);
                if (!row.heightFile.empty()) {
                    const int heightLoaded = loadImage(row.heightFile.c_str(), row.height);
                    if (heightLoaded != ImageOk) {
                        say("cannot use the height map " + row.heightFile + ": " +
                            imageProblem(row.heightFile, heightLoaded) + "; " + texture.name + " is lit as flat");
                        // Only the height map is dropped; the colour image and its size still
                        // stand.
                        row.height.clear();
                        row.heightFile.clear();
                    }
                }
            } else {
                row.colour.clear();
                row.problem = imageProblem(file, loaded);
                say("cannot use the texture " + file + ": " + row.problem);
            }
        }
        if (row.source == MapTextureSource::Grid) {
            const int id = demo.indexOf(texture.name);
            // A texture whose image failed is still Grid here, and its recorded problem keeps the
            // demo's material from standing in.
            if (id >= 0 && row.problem.empty()) {
                row.source = MapTextureSource::DemoMaterial;
                row.demoMaterial = id;
                const MaterialValues values = demo.row(size_t(id)).values;
                width = values.width;
                height = values.height;
                flags = values.flags;
            }
        }
        // Both additions belong to one step, or table and rows would no longer match by index.
        out.rowOfTexture.push_back(out.table.add(texture.name, width, height, flags));
        out.rows.push_back(std::move(row));
    }
    // Polygons without a texture, as in the editor, show its stand-in: the grid.
    MapMaterial untextured;
    out.untexturedRow = out.table.add("", GridTextureSize, GridTextureSize, 0);
    out.rows.push_back(std::move(untextured));
    return true;
}

Image missingTextureGrid() {
    // Each 32 x 32 cell has 30 x 30 = 900 grey texels and 124 line texels: (900 x 121 + 124 x 179)
    // / 1024 is about 128.
    constexpr uint32_t Side = 128, Cell = 32, Line = 2;
    // Lines of 179 over 2 texels in 32 each way bring the grey of 121 to a mean of 128.
    constexpr uint8_t Grey = 121, Lines = 179;
    Image image;
    if (!image.pixels.allocate(Side * Side * 3)) return image;
    uint8_t* texel = image.pixels.data();
    for (uint32_t y = 0; y < Side; ++y)
        for (uint32_t x = 0; x < Side; ++x) {
            // Lines lie on the first two texels of a cell only, so repeated tiles join without a
            // doubled line.
            const bool line = x % Cell < Line || y % Cell < Line;
            for (int c = 0; c < 3; ++c) *texel++ = line ? Lines : Grey;
        }
    image.describeSingleLevel(Side, Side, 3);
    return image;
}

std::string describeTexturesFoundNowhere(const std::vector<std::string>& names, size_t shown) {
    if (names.empty()) return {};
    std::string text = std::to_string(names.size()) + (names.size() == 1 ? " texture" : " textures") +
                       " found nowhere, drawn as a grid: ";
    for (size_t i = 0; i < names.size() && i < shown; ++i) text += (i ? ", " : "") + names[i];
    // Five names with shown at 3 end in "a, b, c and 2 more"; the test also keeps the unsigned
    // subtraction from wrapping.
    if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}
