#pragma once
// What each material of the level is drawn with: its colour map and its normal map, as
// renderer texture indices, by material id (the polygon's material, its row in the level's
// MaterialTable). The scene fills it from the files it loads; the lighting paths read it.

#include <vector>

struct SurfaceTextures {
    int colourMap = -1;  // -1: none (a factor of one on the combiner paths)
    int normalMap = -1;
    friend bool operator==(const SurfaceTextures&, const SurfaceTextures&) = default;
};

class MaterialTextures {
public:
    void set(int material, const SurfaceTextures& textures) {
        if (material < 0) return;
        if (size_t(material) >= byMaterial_.size()) byMaterial_.resize(size_t(material) + 1);
        byMaterial_[size_t(material)] = textures;
    }
    // No textures for an id that was never set.
    SurfaceTextures of(int material) const {
        if (material < 0 || size_t(material) >= byMaterial_.size()) return {};
        return byMaterial_[size_t(material)];
    }
    // Ids from 0 to count() - 1 may have textures.
    int count() const { return int(byMaterial_.size()); }

private:
    std::vector<SurfaceTextures> byMaterial_;
};
