#pragma once
// The volume the camera sees: which side of a node plane the view lies on and whether a
// polygon can be visible at all. Built from the projection and view matrices (each frame's
// comes with its view, render/view.h).

#include "base/matrix.h"
#include "base/vector_math.h"

struct Frustum {
    // Plane equations (a, b, c, d) with unit (a, b, c) whose normals point into the view.
    enum PlaneIndex { RightPlane, LeftPlane, BottomPlane, TopPlane, FarPlane, NearPlane, PlaneCount };
    Vec4 planes[PlaneCount];
    // Near top right, near top left, near bottom left, near bottom right, then the same
    // four on the far plane.
    static constexpr int CornerCount = 8;
    Vec3 corners[CornerCount];

    // Planes and corners from the projection and the view (world to eye space).
    static Frustum fromMatrices(const Mat4& projection, const Mat4& view);

    // -1 when every corner lies behind a*x + b*y + c*z + d = 0, +1 when none does (a
    // corner on the plane counts as in front), 0 when the plane cuts the view.
    int classifyPlane(float a, float b, float c, float d) const;

    // False when for some plane no vertex lies strictly inside; an empty polygon is rejected.
    bool acceptsPolygon(const Vec3* vertices, int count) const;
};
