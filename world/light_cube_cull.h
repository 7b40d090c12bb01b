#pragma once
// The triangles a light's shadow cube must draw, per face of the cube around the light:
// those with a point inside the light's sphere and inside the face's 90-degree frustum, and
// among them only those that block the light as line of sight says (BspTree::segmentBlocked
// from a lit point to the light): a non-solid polygon never, a two-sided one always, a
// one-sided one only when the light is behind its plane, since it blocks only a segment
// that meets its front first. A map of these casters darkens what the tree says is hidden.
//
// The triangles come as a span in any order the caller chooses (for instance the order of
// a static vertex buffer), and the lists give their numbers in that span.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/cube_faces.h"
#include "base/vector_math.h"

struct Polygon;

enum class ShadowCasterSides : uint8_t {
    None,  // blocks nothing: PolyNonSolid
    Back,  // one-sided: casts only from a light behind its plane (beyond PlaneEpsilon)
    Both,  // PolyTwoSided
};

ShadowCasterSides shadowCasterSidesOf(int polygonFlags);

struct ShadowTriangle {
    std::array<Vec3, 3> corners;
    Plane plane;  // the polygon's, whose side of the light decides Back
    ShadowCasterSides sides = ShadowCasterSides::Back;
};

// Each polygon as the fan (v0, v[i], v[i+1]) that GL_TRIANGLE_FAN makes, in list order.
std::vector<ShadowTriangle> shadowTrianglesOf(std::span<const Polygon> polygons);

struct LightCubeTriangles {
    // Per face (CubeFaces' order), the numbers of the triangles to draw there, ascending. A
    // triangle that crosses a face's edge is in every face it enters.
    std::array<std::vector<uint32_t>, CubeFaceCount> faces;

    size_t total() const;
};

// Fills out (its storage is kept) for the light at centre with radius. A radius of 0 or
// less, or one that is not finite, gives empty lists; a triangle with a non-finite corner is
// never listed. Costs a constant per triangle, and a clip per face for the few near a face's
// edges.
void cullTrianglesToLight(std::span<const ShadowTriangle> triangles, const Vec3& centre, float radius,
                          LightCubeTriangles& out);
