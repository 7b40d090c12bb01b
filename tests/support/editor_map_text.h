#pragma once
// Editor's maps made in the tests: box brushes written as the editors write them (file space,
// Z up, each face's corners counter-clockwise seen from outside the brush), lights, starts.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "world/polygon.h"

namespace map_fixture {

// A number as the editors write it: sign, padded digits, six decimals.
inline std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%+013.6f", v);
    return text;
}

inline std::string triple(double x, double y, double z) { return number(x) + "," + number(y) + "," + number(z); }

struct Face {
    double corners[4][3];
    double normal[3];
};

// The six faces of the box lo..hi in the brush's own space, fronts outside.
inline std::vector<Face> boxFaces(const double lo[3], const double hi[3]) {
    std::vector<Face> faces;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            Face f{};
            const double at = side ? hi[axis] : lo[axis];
            // (u, v) counter-clockwise seen along +axis; the low side runs the other way.
            const double us[4] = {lo[u], hi[u], hi[u], lo[u]};
            const double vs[4] = {lo[v], lo[v], hi[v], hi[v]};
            for (int k = 0; k < 4; ++k) {
                const int i = side ? k : 3 - k;
                f.corners[k][axis] = at;
                f.corners[k][u] = us[i];
                f.corners[k][v] = vs[i];
            }
            f.normal[axis] = side ? 1 : -1;
            faces.push_back(f);
        }
    return faces;
}

// One polygon block. flags 0 writes no Flags attribute.
inline std::string polygon(const double (*corners)[3], int count, const std::string& texture, unsigned flags = 0,
                           const double* normal = nullptr) {
    std::string text = "      Begin Polygon";
    if (!texture.empty()) text += " Texture=" + texture;
    if (flags) text += " Flags=" + std::to_string(flags);
    text += "\n";
    text += "         Origin   " + triple(corners[0][0], corners[0][1], corners[0][2]) + "\n";
    if (normal) text += "         Normal   " + triple(normal[0], normal[1], normal[2]) + "\n";
    text += "         TextureU " + triple(1, 0, 0) + "\n";
    text += "         TextureV " + triple(0, 1, 0) + "\n";
    for (int k = 0; k < count; ++k)
        text += "         Vertex   " + triple(corners[k][0], corners[k][1], corners[k][2]) + "\n";
    return text + "      End Polygon\n";
}

struct Box {
    std::string actorClass = "Brush";
    std::string csg = "CSG_Subtract";  // empty: no CsgOper line
    double lo[3] = {-256, -256, -256}, hi[3] = {256, 256, 256};
    std::string properties;  // more property lines, written before the brush block
    std::string after;       // property lines written after it
    std::string texture = "Pkg.Group.rClfWl1a";
    unsigned flags = 0;             // on every polygon
    int flagsFace = -1;             // only this face gets `flags` (-1: all)
};

inline std::string brushActor(const Box& b) {
    std::string text = "Begin Actor Class=" + b.actorClass + " Name=" + b.actorClass + "7\n";
    if (!b.csg.empty()) text += "   CsgOper=" + b.csg + "\n";
    text += b.properties;
    text += "   Begin Brush Name=Model7\n   Begin PolyList\n";
    const std::vector<Face> faces = boxFaces(b.lo, b.hi);
    for (size_t i = 0; i < faces.size(); ++i)
        text += polygon(faces[i].corners, 4, b.texture, b.flagsFace < 0 || b.flagsFace == int(i) ? b.flags : 0,
                        faces[i].normal);
    text += "   End PolyList\n   End Brush\n" + b.after + "End Actor\n";
    return text;
}

inline Box box(const std::string& csg, double x0, double y0, double z0, double x1, double y1, double z1) {
    Box b;
    b.csg = csg;
    const double lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    for (int a = 0; a < 3; ++a) {
        b.lo[a] = lo[a];
        b.hi[a] = hi[a];
    }
    return b;
}

inline std::string beginMap(const std::string& actors) { return "Begin Map\n" + actors + "End Map\n"; }
inline std::string beginLevel(const std::string& actors) {
    return "Begin Map\n   Begin Level Name=PersistentLevel\n" + actors + "   End Level\nBegin Surface\nEnd Surface\nEnd Map\n";
}

inline std::string actor(const std::string& actorClass, const std::string& properties) {
    return "Begin Actor Class=" + actorClass + " Name=" + actorClass + "0\n" + properties + "End Actor\n";
}

inline double area(const Polygon& p) {
    double x = 0, y = 0, z = 0;
    for (int i = 1; i + 1 < p.vertexCount(); ++i) {
        const Vec3 a = p.vertices[size_t(i)] - p.vertices[0], b = p.vertices[size_t(i + 1)] - p.vertices[0];
        x += double(a.y) * b.z - double(a.z) * b.y;
        y += double(a.z) * b.x - double(a.x) * b.z;
        z += double(a.x) * b.y - double(a.y) * b.x;
    }
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}

}  // namespace map_fixture

namespace map_fixture {

// An editor's map of about `brushes` brushes, as a level of rooms is made: a grid of rooms
// subtracted from the rock, corridors subtracted between neighbours (touching both rooms'
// walls), and in each room pillars added, one of them turned, a semi-solid block and a light;
// a player start in the first room. Sizes vary with the seed.
inline std::string generatedMap(int brushes, uint32_t seed) {
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&](int lo, int hi) {
        state = state * 1664525u + 1013904223u;
        return lo + int((state >> 8) % uint32_t(hi - lo + 1));
    };
    // Seven brushes a room: the room, two corridors, three pillars and a block.
    const int rooms = std::max(1, brushes / 7);
    const int side = int(std::ceil(std::sqrt(double(rooms))));
    const double pitch = 1024;
    std::string actors;
    for (int r = 0; r < rooms; ++r) {
        const double cx = (r % side) * pitch, cy = (r / side) * pitch;
        const double half = next(320, 448), height = next(256, 512);
        actors += brushActor(box("CSG_Subtract", cx - half, cy - half, 0, cx + half, cy + half, height));
        // Corridors to the east and north neighbours, 192 wide, reaching into both rooms.
        if (r % side + 1 < side) {
            actors += brushActor(box("CSG_Subtract", cx + half - 16, cy - 96, 0, cx + pitch - 300, cy + 96, 192));
        }
        if (r + side < rooms) {
            actors += brushActor(box("CSG_Subtract", cx - 96, cy + half - 16, 0, cx + 96, cy + pitch - 300, 192));
        }
        for (int k = 0; k < 3; ++k) {
            // Clear of the room's middle, where its light hangs.
            const double px = cx + (next(0, 1) ? 1 : -1) * next(100, 220), py = cy + next(-220, 220), w = next(16, 48);
            Box pillar = box("CSG_Add", -w, -w, 0, w, w, height);
            pillar.properties = "   Location=(X=" + number(px) + ",Y=" + number(py) + ")\n";
            if (k == 0) pillar.properties += "   Rotation=(Yaw=" + std::to_string(next(0, 65535)) + ")\n";
            pillar.texture = "Stone.Pillars.rClfPlr1";
            actors += brushActor(pillar);
        }
        Box block = box("CSG_Add", cx + 100, cy - 150, 0, cx + 180, cy - 70, 64);
        block.properties = "   PolyFlags=32\n";
        actors += brushActor(block);
        actors += actor("Light", "   Location=(X=" + number(cx) + ",Y=" + number(cy) + ",Z=" + number(height - 64) +
                                     ")\n   LightBrightness=" + std::to_string(next(64, 255)) + "\n   LightHue=" +
                                     std::to_string(next(0, 255)) + "\n   LightSaturation=" +
                                     std::to_string(next(64, 255)) + "\n");
    }
    actors += actor("PlayerStart", "   Location=(X=0.000000,Y=0.000000,Z=100.000000)\n");
    return beginMap(actors);
}

}  // namespace map_fixture
