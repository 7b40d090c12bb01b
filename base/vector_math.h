#pragma once
// Small value types shared by the level, BSP, lighting, collision and texture code.
// Layouts are fixed: a Vec3 is three packed floats that go straight to glVertex3fv,
// a Vec4 four that go to glColor4fv, a Plane four floats (normal, d).
// Intermediate arithmetic is done in double and rounded to float when stored.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/bit_copy.h"

struct Vec3 {
    float x = 0, y = 0, z = 0;

    Vec3() = default;
    constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    const float* data() const { return &x; }
    float* data() { return &x; }

    Vec3& operator+=(const Vec3& o) { *this = *this + o; return *this; }
    Vec3& operator-=(const Vec3& o) { *this = *this - o; return *this; }
    Vec3& operator*=(float s) { *this = *this * s; return *this; }

    friend Vec3 operator+(const Vec3& a, const Vec3& b) {
        return {float(double(a.x) + b.x), float(double(a.y) + b.y), float(double(a.z) + b.z)};
    }
    friend Vec3 operator-(const Vec3& a, const Vec3& b) {
        return {float(double(a.x) - b.x), float(double(a.y) - b.y), float(double(a.z) - b.z)};
    }
    friend Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(const Vec3& a, float s) {
        return {float(double(a.x) * s), float(double(a.y) * s), float(double(a.z) * s)};
    }
    friend Vec3 operator*(float s, const Vec3& a) { return a * s; }
    friend Vec3 operator/(const Vec3& a, float s) {
        return {float(double(a.x) / s), float(double(a.y) / s), float(double(a.z) / s)};
    }
    friend bool operator==(const Vec3&, const Vec3&) = default;

    // Exact normalisation: one reciprocal square root, three multiplies.
    void normalize() {
        const double k = 1.0 / std::sqrt(double(x) * x + double(y) * y + double(z) * z);
        x = float(x * k);
        y = float(y * k);
        z = float(z * k);
    }
    inline void normalizeFast();
};
static_assert(sizeof(Vec3) == 12 && offsetof(Vec3, z) == 8, "Vec3 must be three packed floats");
static_assert(std::is_standard_layout_v<Vec3> && std::is_trivially_copyable_v<Vec3>);

inline double dotWide(const Vec3& a, const Vec3& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}
inline float dot(const Vec3& a, const Vec3& b) { return float(dotWide(a, b)); }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {float(double(a.y) * b.z - double(a.z) * b.y), float(double(a.z) * b.x - double(a.x) * b.z),
            float(double(a.x) * b.y - double(a.y) * b.x)};
}
inline float lengthSquared(const Vec3& a) { return float(dotWide(a, a)); }
inline float length(const Vec3& a) { return float(std::sqrt(dotWide(a, a))); }
inline float distance(const Vec3& a, const Vec3& b) { return length(a - b); }

// One Newton step from the classic bit-trick estimate; relative error below 0.2 %.
// The refined value is returned unrounded so callers keep the wider precision.
// The subtraction wraps in unsigned arithmetic: a negative x must not overflow a signed int.
inline double fastInverseSqrt(float x) {
    const int32_t i = bitCopy<int32_t>(x);
    const float y = bitCopy<float>(uint32_t(0x5f3759df) - uint32_t(i >> 1));
    const double halfX = 0.5 * double(x);
    return double(y) * (1.5 - halfX * double(y) * double(y));
}

inline void Vec3::normalizeFast() {
    const double k = fastInverseSqrt(float(double(x) * x + double(y) * y + double(z) * z));
    x = float(x * k);
    y = float(y * k);
    z = float(z * k);
}

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;

    Vec4() = default;
    constexpr Vec4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    const float* data() const { return &x; }
    float* data() { return &x; }

    friend Vec4 operator+(const Vec4& a, const Vec4& b) {
        return {float(double(a.x) + b.x), float(double(a.y) + b.y), float(double(a.z) + b.z),
                float(double(a.w) + b.w)};
    }
    friend Vec4 operator-(const Vec4& a, const Vec4& b) {
        return {float(double(a.x) - b.x), float(double(a.y) - b.y), float(double(a.z) - b.z),
                float(double(a.w) - b.w)};
    }
    friend Vec4 operator*(const Vec4& a, const Vec4& b) {
        return {float(double(a.x) * b.x), float(double(a.y) * b.y), float(double(a.z) * b.z),
                float(double(a.w) * b.w)};
    }
    friend Vec4 operator*(const Vec4& a, float s) {
        return {float(double(a.x) * s), float(double(a.y) * s), float(double(a.z) * s), float(double(a.w) * s)};
    }
    friend Vec4 operator*(float s, const Vec4& a) { return a * s; }
    friend Vec4 operator/(const Vec4& a, float s) {
        return {float(double(a.x) / s), float(double(a.y) / s), float(double(a.z) / s), float(double(a.w) / s)};
    }
    friend bool operator==(const Vec4&, const Vec4&) = default;
};
static_assert(sizeof(Vec4) == 16 && offsetof(Vec4, w) == 12, "Vec4 must be four packed floats");
static_assert(std::is_standard_layout_v<Vec4> && std::is_trivially_copyable_v<Vec4>);

// Thickness of a plane for side tests, compared in double before rounding the distance.
inline constexpr double PlaneEpsilon = 0.03;

struct Plane {
    Vec3 normal;
    float d = 0;

    double distanceWide(const Vec3& p) const { return dotWide(normal, p) + d; }
    float distance(const Vec3& p) const { return float(distanceWide(p)); }

    // +1 in front, -1 behind, 0 within PlaneEpsilon of the plane.
    int side(const Vec3& p) const {
        const double dist = distanceWide(p);
        if (std::fabs(dist) < PlaneEpsilon) return 0;
        return dist > 0 ? 1 : -1;
    }

    // Fraction t along a->b where the segment meets the plane; ends must straddle it.
    float crossingFraction(const Vec3& a, const Vec3& b) const {
        const double da = dotWide(normal, a) + d;
        const double denom = double(normal.x) * (double(a.x) - b.x) + double(normal.y) * (double(a.y) - b.y) +
                             double(normal.z) * (double(a.z) - b.z);
        return float(da / denom);
    }

    // Plane of a convex polygon from its first, second and last vertices; the normal faces
    // a viewer who sees the vertices run counter-clockwise.
    static Plane throughPolygon(const Vec3* vertices, int count) {
        const Vec3 e1 = vertices[count - 1] - vertices[0];
        const Vec3 e2 = vertices[1] - vertices[0];
        Plane p;
        p.normal = cross(e2, e1);
        p.normal.normalize();
        p.d = float(-dotWide(p.normal, vertices[0]));
        return p;
    }
};
static_assert(sizeof(Plane) == 16 && offsetof(Plane, d) == 12, "Plane must be four packed floats");
static_assert(std::is_standard_layout_v<Plane> && std::is_trivially_copyable_v<Plane>);

// Direction as an RGB texel (red in the low byte). Vectors longer than 1 are shortened to 1;
// shorter ones keep their length.
inline uint32_t packNormal(float x, float y, float z) {
    double vx = x, vy = y, vz = z;
    const float s = float(vx * vx + vy * vy + vz * vz);
    if (s > 1.0f) {
        const double k = 1.0 / std::sqrt(double(s));
        vx *= k;
        vy *= k;
        vz *= k;
    }
    // Clamped before the conversion, so a non-finite component cannot reach an
    // out-of-range float-to-integer cast; the cast itself truncates towards zero.
    auto toByte = [](double c) -> uint32_t {
        const double scaled = (c + 1.0) * 127.5;
        if (!(scaled > 0.0)) return 0;
        if (scaled >= 255.0) return 255;
        return uint32_t(scaled);
    };
    return toByte(vx) | (toByte(vy) << 8) | (toByte(vz) << 16);
}
