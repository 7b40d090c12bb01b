#pragma once
// The texture names a level may use, each a material: its row's index is the material id
// polygons carry, and the renderer maps that id to textures of its own (render/
// material_textures.h). A row holds what the level needs of it: the texel size its texture
// vectors refer to and the flags its polygons take. Row 0 is the fallback for every name
// that no row matches.

#include <string>
#include <string_view>
#include <vector>

// What a polygon takes from its material.
struct MaterialValues {
    int width = 0;   // texel size the level's texture vectors refer to
    int height = 0;
    int flags = 0;   // polygon flag bits added to every polygon of this material
};

struct Material {
    std::string name;
    MaterialValues values;
};

class MaterialTable {
public:
    // The new row's material id.
    int add(std::string_view name, int width, int height, int flags);

    // Row whose name equals name ignoring ASCII case (the first such row); -1 when none does.
    int indexOf(std::string_view name) const;
    // The material id a name stands for: its row, or row 0 (and matched false) when no row
    // matches; -1 when the table is empty.
    int find(std::string_view name, bool* matched = nullptr) const;

    void clear() { rows_.clear(); }
    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const Material& row(size_t index) const { return rows_[index]; }

private:
    std::vector<Material> rows_;
};
