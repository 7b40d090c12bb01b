#pragma once
// An editor's map drawn with materials of its own: a row for each texture it names, of the
// texel size its own image has, in place of the table it was read with. The texture vectors
// of a map refer to texels of the texture's image, so each polygon's texture frame is scaled
// from the size of the row it was read with to its new row's, as the editor scales it.

#include <vector>

#include "world/material_table.h"
#include "world/polygon.h"

// polygons (parallel to polygonTexture, as EditorMap gives them) from the rows of readWith
// to those of table: a polygon of map texture t takes row rowOfTexture[t], one without a
// texture untexturedRow. The flags readWith's row gave are taken off and the new row's put on.
void rebindMapMaterials(std::vector<Polygon>& polygons, const std::vector<int>& polygonTexture,
                        const MaterialTable& readWith, const MaterialTable& table, const std::vector<int>& rowOfTexture,
                        int untexturedRow);
