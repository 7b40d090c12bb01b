/*
 * Moves polygons in place from one material table's rows to another's, rescaling texture frames
 * and exchanging the flags the rows gave.
 */
#include "world/map_materials.h"

void rebindMapMaterials(std::vector<Polygon>& polygons, const std::vector<int>& polygonTexture,
                        const MaterialTable& readWith, const MaterialTable& table, const std::vector<int>& rowOfTexture,
                        int untexturedRow) {
    for (size_t i = 0; i < polygons.size() && i < polygonTexture.size(); ++i) {
        Polygon& p = polygons[i];
        const int texture = polygonTexture[i];
        const int row = texture >= 0 && size_t(texture) < rowOfTexture.size() ? rowOfTexture[size_t(texture)] : untexturedRow;
        // Skipping before any write leaves the polygon's old material, flags and scales whole.
        if (row < 0 || size_t(row) >= table.size()) continue;
        const MaterialValues was =
            p.material >= 0 && size_t(p.material) < readWith.size() ? readWith.row(size_t(p.material)).values : MaterialValues{};
        const MaterialValues now = table.row(size_t(row)).values;
        // Repeats per unit are texels per unit over the texture's width: the same texels
        // over another width.
        p.texScaleU = was.width > 0 && now.width > 0 ? p.texScaleU * float(was.width) / float(now.width) : 0;
        // A scale of 0.5 read with height 64 becomes 0.25 at height 128; a height of 0 on either
        // side gives 0.
        p.texScaleV = was.height > 0 && now.height > 0 ? p.texScaleV * float(was.height) / float(now.height) : 0;
        // Clearing comes first, so a flag both rows have stays set.
        p.flags = (p.flags & ~was.flags) | now.flags;
        p.material = row;
    }
}
