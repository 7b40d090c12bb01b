#pragma once
// Double-precision vectors and planes for the editor-map path: brush transforms and CSG keep
// their cuts exact to far below the level's float precision, and round once at the end.

#include <cmath>

#include "base/vector_math.h"

struct Vec3d {
    double x = 0, y = 0, z = 0;

    Vec3d() = default;
    constexpr Vec3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    explicit Vec3d(const Vec3& v) : x(v.x), y(v.y), z(v.z) {}

    Vec3 toFloat() const { return {float(x), float(y), float(z)}; }

    friend Vec3d operator+(const Vec3d& a, const Vec3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3d operator-(const Vec3d& a, const Vec3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3d operator-(const Vec3d& a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3d operator*(const Vec3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3d operator*(double s, const Vec3d& a) { return a * s; }
    friend bool operator==(const Vec3d&, const Vec3d&) = default;
    Vec3d& operator+=(const Vec3d& o) { return *this = *this + o; }
};

inline double dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3d cross(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vec3d& a) { return std::sqrt(dot(a, a)); }
inline bool isFinite(const Vec3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline Vec3d minOf(const Vec3d& a, const Vec3d& b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
inline Vec3d maxOf(const Vec3d& a, const Vec3d& b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}

// A row-major 3 x 3 matrix: m[row][column], applied to column vectors.
struct Mat3d {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    Vec3d operator*(const Vec3d& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Mat3d operator*(const Mat3d& o) const {
        Mat3d r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
        return r;
    }
    double determinant() const {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    }
    // The inverse's transpose (the cofactors over the determinant), which carries a plane's
    // normal or a texture axis along with the points; all zero for a singular matrix.
    Mat3d inverseTranspose() const {
        const double det = determinant();
        Mat3d r;
        const double k = det != 0 ? 1.0 / det : 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
                r.m[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) * k;
            }
        return r;
    }
};

// A plane as unit normal and offset: dot(normal, p) + d is the signed distance of p.
struct PlaneD {
    Vec3d normal;
    double d = 0;

    double distance(const Vec3d& p) const { return dot(normal, p) + d; }
    PlaneD flipped() const { return {-normal, -d}; }
};
