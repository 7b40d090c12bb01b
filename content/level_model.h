#pragma once
// The level as the generator builds it: brushes of convex faces in world coordinates
// (Y up), each with its material, file flags and texture frame. The writer turns it into
// the T3D text; the checks read it directly.

#include <string>
#include <vector>

#include "content/level_geometry.h"

// Polygon flags as the level file writes them.
inline constexpr int LevelFlagInvisible = 0x01;
inline constexpr int LevelFlagTranslucent = 0x04;
inline constexpr int LevelFlagTwoSided = 0x100;
inline constexpr int LevelFlagUnlit = 0x400000;

// The five surface names the demo's material table knows, with the texel size that the
// texture vectors refer to.
struct SurfaceMaterial {
    const char* name;
    int width;
    int height;
};
namespace surface {
inline constexpr SurfaceMaterial Wood{"rClfWl1a", 256, 256};
inline constexpr SurfaceMaterial Brick{"rClfFlr1x", 256, 256};
inline constexpr SurfaceMaterial Metal{"rClfPlr1", 128, 256};
inline constexpr SurfaceMaterial Fieldstone{"rClfFlr6x", 256, 256};
inline constexpr SurfaceMaterial Lamp{"rnd_lite1", 64, 128};
}  // namespace surface

// What a face is for, so the checks know what must be closed and what must stay clear.
enum class FaceRole {
    Shell,       // the closed skin of hall, wings and niches
    Fixture,     // solid things standing in the space: pillars, lamp housings, rods
    Decoration,  // two-sided or translucent sheets inside openings
    Hidden,      // written with the invisible flag: the reader drops it
};

struct LevelFace {
    PolygonLoop vertices;  // world space, counter-clockwise seen from the front
    SurfaceMaterial material;
    int flags = 0;
    // Texture frame in world space: texel s of a point p is dot(p - origin, u), t likewise;
    // u and v have the length 1, one texel per unit everywhere.
    DVec3 textureOrigin;
    DVec3 textureU;
    DVec3 textureV;
    FaceRole role = FaceRole::Shell;
};

struct LevelBrush {
    std::string name;
    // Written before the brush's polygons, so the reader sees it: a non-empty group makes
    // the reader skip the brush, a location shifts the file's vertices by it.
    std::string group;
    DVec3 location;
    std::vector<LevelFace> faces;
};

struct LevelModel {
    std::vector<LevelBrush> brushes;
};

// The faces the reader keeps: every face of every brush without a group, except hidden ones.
std::vector<const LevelFace*> facesAsRead(const LevelModel& level);
