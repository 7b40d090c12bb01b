#pragma once
// 4 x 4 matrices for the view: the projection and the camera's transform, made by our own
// maths and handed to GL (or to shaders) as values. Column-major, as GL takes them. The
// building steps compute in float in the order a GL implementation's matrix stack does
// (glRotatef, glScalef, glTranslatef, and the stack's product), so that a picture drawn
// from these matrices is the one the driver's own would give.

#include <array>
#include <cmath>
#include <numbers>

#include "base/vector_math.h"

struct Mat4 {
    // Element (row r, column c) is m[4 * c + r].
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 fromColumns(const float (&values)[16]) {
        Mat4 a;
        for (size_t i = 0; i < 16; ++i) a.m[i] = values[i];
        return a;
    }

    // Vertical field of view in degrees, aspect ratio width / height, near and far planes,
    // as gluPerspective makes it.
    static Mat4 perspective(double fovY, double aspect, double zNear, double zFar) {
        const double radians = fovY * 0.5 * std::numbers::pi / 180;
        const double cotangent = std::cos(radians) / std::sin(radians);
        const double depth = zFar - zNear;
        Mat4 p;
        p.m.fill(0);
        p.m[0] = float(cotangent / aspect);
        p.m[5] = float(cotangent);
        p.m[10] = float(-(zFar + zNear) / depth);
        p.m[11] = -1;
        p.m[14] = float(-2 * zNear * zFar / depth);
        return p;
    }

    // From (left, top) to (right, bottom) of the screen as x and y, depth from zNear to zFar,
    // as glOrtho makes it.
    static Mat4 orthographic(double left, double right, double bottom, double top, double zNear, double zFar) {
        Mat4 o;
        o.m[0] = float(2 / (right - left));
        o.m[5] = float(2 / (top - bottom));
        o.m[10] = float(-2 / (zFar - zNear));
        o.m[12] = float(-(right + left) / (right - left));
        o.m[13] = float(-(top + bottom) / (top - bottom));
        o.m[14] = float(-(zFar + zNear) / (zFar - zNear));
        return o;
    }

    float at(int row, int column) const { return m[size_t(4 * column + row)]; }
    const float* data() const { return m.data(); }

    // The product this x b, each element summed left to right in float.
    friend Mat4 operator*(const Mat4& a, const Mat4& b) {
        Mat4 p;
        for (int r = 0; r < 4; ++r) {
            const float a0 = a.at(r, 0), a1 = a.at(r, 1), a2 = a.at(r, 2), a3 = a.at(r, 3);
            for (int c = 0; c < 4; ++c)
                p.m[size_t(4 * c + r)] = a0 * b.at(0, c) + a1 * b.at(1, c) + a2 * b.at(2, c) + a3 * b.at(3, c);
        }
        return p;
    }
    friend bool operator==(const Mat4&, const Mat4&) = default;

    enum class Axis { X, Y, Z };
    // This times a rotation of degrees about a coordinate axis, counter-clockwise looking
    // down the axis towards the origin (glRotatef about (1, 0, 0), (0, 1, 0) or (0, 0, 1)).
    Mat4 rotated(float degrees, Axis axis) const {
        const float radians = float(double(degrees) * std::numbers::pi / 180.0);
        const float s = std::sin(radians), c = std::cos(radians);
        // The two coordinates the rotation turns into each other, in turning order.
        const int i = axis == Axis::X ? 1 : axis == Axis::Y ? 2 : 0;
        const int j = axis == Axis::X ? 2 : axis == Axis::Y ? 0 : 1;
        Mat4 r;
        r.m[size_t(4 * i + i)] = c;
        r.m[size_t(4 * j + j)] = c;
        r.m[size_t(4 * i + j)] = s;
        r.m[size_t(4 * j + i)] = -s;
        return *this * r;
    }
    // This times a scale of each axis (glScalef): column k multiplied by the k-th factor.
    Mat4 scaled(float x, float y, float z) const {
        Mat4 s = *this;
        const float factors[3] = {x, y, z};
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r) s.m[size_t(4 * c + r)] *= factors[c];
        return s;
    }
    // This times a translation by (x, y, z) (glTranslatef).
    Mat4 translated(float x, float y, float z) const {
        Mat4 t = *this;
        for (int r = 0; r < 4; ++r) t.m[size_t(12 + r)] = at(r, 0) * x + at(r, 1) * y + at(r, 2) * z + at(r, 3);
        return t;
    }

    // The point p (w = 1) transformed, before the division by w.
    Vec4 transformPoint(const Vec3& p) const {
        float out[4];
        for (int r = 0; r < 4; ++r) out[r] = at(r, 0) * p.x + at(r, 1) * p.y + at(r, 2) * p.z + at(r, 3);
        return {out[0], out[1], out[2], out[3]};
    }
};
