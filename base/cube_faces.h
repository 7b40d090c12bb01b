#pragma once
// The six faces of a cube map as GL samples them, for the code that renders into the faces
// of a light's shadow cube and culls to them. A direction r falls on the face whose major
// axis it is most along; there sc = dot(r, s), tc = dot(r, t), ma = dot(r, major) > 0, and
// the face's texel coordinates are ((sc / ma + 1) / 2, (tc / ma + 1) / 2), t counting rows
// from the face image's first. Rendering a face with clip position (sc, tc, z, ma) puts
// each point on the texel GL samples for its direction.

#include <array>
#include <cmath>

#include "base/vector_math.h"

struct CubeFace {
    Vec3 major, s, t;
};

inline constexpr int CubeFaceCount = 6;

// +X, -X, +Y, -Y, +Z, -Z: GL_TEXTURE_CUBE_MAP_POSITIVE_X + index.
inline constexpr std::array<CubeFace, CubeFaceCount> CubeFaces = {{
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
    {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
}};

// The face a direction falls on (ties to the earlier axis: x, then y, then z); 0 for the
// zero vector.
inline int cubeFaceOf(const Vec3& r) {
    const float ax = std::fabs(r.x), ay = std::fabs(r.y), az = std::fabs(r.z);
    if (ax >= ay && ax >= az) return r.x >= 0 ? 0 : 1;
    if (ay >= az) return r.y >= 0 ? 2 : 3;
    return r.z >= 0 ? 4 : 5;
}

// The direction through the centre of texel (column, row) of a face of size texels a side.
inline Vec3 cubeTexelDirection(int face, int column, int row, int size) {
    const CubeFace& f = CubeFaces[size_t(face)];
    const double sc = 2.0 * (column + 0.5) / size - 1.0, tc = 2.0 * (row + 0.5) / size - 1.0;
    return {float(f.major.x + f.s.x * sc + f.t.x * tc), float(f.major.y + f.s.y * sc + f.t.y * tc),
            float(f.major.z + f.s.z * sc + f.t.z * tc)};
}
