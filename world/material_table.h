#pragma once
// The texture names a level may use, with the renderer textures and flags each one stands for.
// Row 0 is the fallback for every name that no row matches.

#include <string>
#include <string_view>
#include <vector>

// What a polygon takes from its material.
struct MaterialValues {
    int diffuseTexture = -1;  // renderer texture index, -1 none
    int bumpTexture = -1;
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
    void add(std::string_view name, int width, int height, int diffuseTexture, int bumpTexture, int flags);

    // Row whose name equals name ignoring ASCII case (the first such row); -1 when none does.
    int indexOf(std::string_view name) const;
    // True when a row matches; otherwise out takes row 0's values (or stays as it is when the
    // table is empty) and the result is false.
    bool find(std::string_view name, MaterialValues& out) const;

    void clear() { rows_.clear(); }
    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const Material& row(size_t index) const { return rows_[index]; }

private:
    std::vector<Material> rows_;
};
