#pragma once
// One convex face of the level: world-space corners, plane, render flags, texture frame and
// its material's id. Produced by the level reader, owned by the BSP tree.

#include <optional>
#include <vector>

#include "base/vector_math.h"

struct Light;

enum PolygonFlag : int {
    PolyTwoSided = 0x01,     // drawn, lit and solid from both sides
    PolyUnlit = 0x02,        // colour texture only, full brightness
    PolyTranslucent = 0x04,  // drawn in the second pass, alpha-blended
    PolySpecular = 0x10,     // asks for the specular formula where the lighting path has one
    PolyNonSolid = 0x20,     // ignored by collision and line of sight
    PolyInvisible = 0x40,    // an editor's invisible face: in collision and line of sight, never drawn
};

// Where a polygon lies relative to a plane.
enum class PolygonSide : int { Back = -1, Coplanar = 0, Front = 1, Spanning = 2 };

struct Polygon {
    std::vector<Vec3> vertices;  // order makes plane.normal face the visible side
    Plane plane;
    int flags = 0;
    Vec3 texOrigin;  // world point where both texture coordinates are 0
    Vec3 texU;       // unit directions in which the coordinates grow
    Vec3 texV;
    float texScaleU = 0;  // repeats per world unit along texU
    float texScaleV = 0;
    // The material's row in the level's MaterialTable; the renderer maps it to textures.
    // -1 for none (drawn with no colour and a flat normal map).
    int material = -1;

    Polygon() = default;
    explicit Polygon(int vertexCount) : vertices(size_t(vertexCount)) {}

    int vertexCount() const { return int(vertices.size()); }

    // Splits u and v into unit directions and scales; a zero vector leaves that axis at 0.
    void setTextureFrame(const Vec3& origin, const Vec3& u, const Vec3& v);
    void computePlane() { plane = Plane::throughPolygon(vertices.data(), vertexCount()); }
    // False for a plane that could not be built: zero-length normal or non-finite values.
    bool hasUsablePlane() const;

    // other's vertices against this polygon's plane.
    PolygonSide classify(const Polygon& other) const;
    // Cuts other by this polygon's plane. Only for Spanning are the pieces set (the back
    // piece lies behind the plane); otherwise both are reset.
    PolygonSide split(const Polygon& other, std::optional<Polygon>& backPiece,
                      std::optional<Polygon>& frontPiece) const;
    // A polygon of count vertices with this one's flags, texture frame and material.
    Polygon makePiece(int count) const;
    // piece's vertex index = vertex a + (vertex b - vertex a) * t, a and b indexing this polygon.
    void interpolateInto(Polygon& piece, int index, int a, int b, float t) const;

    // Colour-map coordinates of a point: its offset from texOrigin along texU and texV, scaled.
    float texS(const Vec3& v) const { return float(dotWide(v - texOrigin, texU) * texScaleU); }
    float texT(const Vec3& v) const { return float(dotWide(v - texOrigin, texV) * texScaleV); }

    // True when the segment a-b crosses the polygon strictly between its ends; hit is then the
    // crossing point. A polygon of fewer than three corners is never hit.
    bool intersectSegment(const Vec3& a, const Vec3& b, Vec3& hit) const;

    // The cheap part of the light test: the centre's distance from the plane. Two-sided faces
    // take lights within radius on either side; others also take a light up to a tenth of its
    // radius behind them.
    bool lightInRange(const Vec3& centre, float radius) const;
    // The reach part: the centre lies within radius of an edge (measured in the plane), of a
    // corner (in space), or right over the polygon's inside. A radius of 0 or less reaches nothing.
    bool touchesSphere(const Vec3& centre, float radius) const;
    // Both, for a light's position and radius: whether the lit world gives the light a pass.
    bool isLitBy(const Light& light) const;
};
