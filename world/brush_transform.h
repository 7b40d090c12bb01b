#pragma once
// Where an editor's brush stands: world = Location + PostScale · R · MainScale · (v − PrePivot)
// in the file's space, with R the yaw, pitch and roll rotation (65536 units a turn) and each
// scale its axis factors followed by its shear. Texture axes and plane normals go by the
// inverse transpose, so that texture coordinates stay on the surface they were painted on.

#include "world/editor_map_parser.h"
#include "world/vec3d.h"

struct BrushTransform {
    Mat3d points;   // PostScale · R · MainScale
    Mat3d normals;  // its inverse transpose
    Vec3d location, prePivot;
    // An odd number of negative scale factors turns the brush inside out: its corners must be
    // taken in the other order to keep each face's front outside.
    bool mirrors = false;
    // A zero scale factor flattens the brush to nothing.
    bool flat = false;

    Vec3d point(const Vec3d& v) const { return points * (v - prePivot) + location; }
    Vec3d axis(const Vec3d& u) const { return normals * u; }
};

BrushTransform brushTransform(const MapActor& actor);

// The file's Z-up space to the world's Y-up space: (x, y, z) becomes (x, z, -y), as the plain
// level reader has it. A rotation, so it serves points and axes alike.
inline Vec3d toWorldAxes(const Vec3d& v) { return {v.x, v.z, -v.y}; }

// A brush scale's matrix: its axis factors first, then its shear. The shear rate snaps as the
// editor snaps it (to 0 and 0.5 near them, 0.05 to 0.15 closer to zero otherwise).
Mat3d brushScaleMatrix(const BrushScale& scale);
// The rotation of yaw (about Z, X towards Y), pitch (X towards Z) and roll (Y towards -Z),
// applied roll first, in 65536ths of a turn.
Mat3d brushRotationMatrix(double pitch, double yaw, double roll);
