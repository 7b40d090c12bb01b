#pragma once
// T3D level files written by the tests from polygons in world space, for the programs to read:
// the reader's conversion undone (file space is Z up: world (x, y, z) is file (x, -z, y)) and
// the corners written in the reverse order, so that the reader makes the same polygons.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "world/polygon.h"

namespace level_files {

// Each polygon a block with the demo's first material; with editorKeys, also the origin,
// normal, texture axes and pan an editor writes, so that a polygon takes about 460 bytes.
inline std::string t3dText(const std::vector<Polygon>& polygons, bool editorKeys = false) {
    std::string text = "Begin Map\n";
    char line[160];
    const auto vector = [&](const char* key, const Vec3& world) {
        std::snprintf(line, sizeof line, "%-9s%+013.6f,%+013.6f,%+013.6f\n", key, double(world.x), double(-world.z),
                      double(world.y));
        text += line;
    };
    for (const Polygon& p : polygons) {
        text += "Begin Polygon Item=OUTSIDE Texture=rClfWl1a Flags=0 Link=0\n";
        if (editorKeys) {
            vector("Origin", p.vertices[0]);
            vector("Normal", p.plane.normal);
            vector("TextureU", p.texU);
            vector("TextureV", p.texV);
            text += "Pan      U=0 V=0\n";
        }
        for (size_t i = p.vertices.size(); i-- > 0;) vector("Vertex", p.vertices[i]);
        text += "End Polygon\n";
    }
    return text + "End Map\n";
}

inline bool write(const std::string& path, const std::vector<Polygon>& polygons, bool editorKeys = false) {
    std::ofstream out(path, std::ios::binary);
    out << t3dText(polygons, editorKeys);
    return bool(out.flush());
}

}  // namespace level_files
