#pragma once
// The lit world's formula on the CPU, for comparing read-back pixels: which polygon a pixel
// shows, where, at what depth, and the colour the light passes and the colour pass leave there.
// Textures are sampled as GL samples a magnified texture (level 0, linear, clamped to the
// edge) from the texels GL itself holds, so only the driver's rounding differs.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "render/material_textures.h"
#include "world/bsp_tree.h"
#include "world/light.h"

namespace lit_model {

// Texels of one level: slices of rows of texels, components bytes each.
struct Texels {
    int width = 0, height = 0, depth = 1, components = 0;
    std::vector<uint8_t> bytes;

    // Channel values 0..1 of texel (x, y, z), coordinates clamped to the edge; a luminance
    // texel gives its value in red, green and blue.
    Vec3 at(int x, int y, int z = 0) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        z = std::clamp(z, 0, depth - 1);
        const uint8_t* t = &bytes[((size_t(z) * height + y) * width + x) * size_t(components)];
        if (components < 3) return Vec3(t[0], t[0], t[0]) / 255.0f;
        return Vec3(t[0], t[1], t[2]) / 255.0f;
    }

    // Linear filtering at normalised coordinates (u, v, w), clamped to the edge.
    Vec3 linear(double u, double v, double w = 0.5) const {
        auto split = [](double coordinate, int size, int& i, double& f) {
            const double x = coordinate * size - 0.5;
            i = int(std::floor(x));
            f = x - i;
        };
        int x0, y0, z0;
        double fx, fy, fz;
        split(u, width, x0, fx);
        split(v, height, y0, fy);
        split(w, depth, z0, fz);
        if (depth == 1) {
            z0 = 0;
            fz = 0;
        }
        double sum[3] = {0, 0, 0};
        for (int k = 0; k < 8; ++k) {
            const int dx = k & 1, dy = (k >> 1) & 1, dz = (k >> 2) & 1;
            const double weight = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy) * (dz ? fz : 1 - fz);
            if (weight == 0) continue;
            const Vec3 t = at(x0 + dx, y0 + dy, z0 + dz);
            sum[0] += weight * t.x;
            sum[1] += weight * t.y;
            sum[2] += weight * t.z;
        }
        return Vec3(float(sum[0]), float(sum[1]), float(sum[2]));
    }

    // The texel under (s, t) with the coordinates repeating, as a texture of uniform regions
    // shows it away from their borders.
    Vec3 repeatNearest(double s, double t) const {
        const double fs = s - std::floor(s), ft = t - std::floor(t);
        return at(int(fs * width), int(ft * height));
    }
};

// Cube-map faces in target order (+X, -X, +Y, -Y, +Z, -Z), each a square of texels.
struct CubeTexels {
    std::array<Texels, 6> faces;

    Vec3 sample(const Vec3& r) const {
        const double ax = std::fabs(r.x), ay = std::fabs(r.y), az = std::fabs(r.z);
        int face;
        double sc, tc, ma;
        if (ax >= ay && ax >= az) {
            face = r.x >= 0 ? 0 : 1;
            sc = r.x >= 0 ? -r.z : r.z;
            tc = -r.y;
            ma = ax;
        } else if (ay >= az) {
            face = r.y >= 0 ? 2 : 3;
            sc = r.x;
            tc = r.y >= 0 ? r.z : -r.z;
            ma = ay;
        } else {
            face = r.z >= 0 ? 4 : 5;
            sc = r.z >= 0 ? r.x : -r.x;
            tc = -r.y;
            ma = az;
        }
        return faces[size_t(face)].linear((sc / ma + 1) / 2, (tc / ma + 1) / 2);
    }
};

inline Vec3 expand(const Vec3& c) { return c * 2.0f - Vec3(1, 1, 1); }
inline Vec3 times(const Vec3& a, const Vec3& b) { return Vec3(a.x * b.x, a.y * b.y, a.z * b.z); }
inline float quantise(double x) { return float(std::round(std::clamp(x, 0.0, 1.0) * 255.0) / 255.0); }
inline Vec3 quantise(const Vec3& c) { return Vec3(quantise(c.x), quantise(c.y), quantise(c.z)); }

struct Textures {
    Texels attenuation;   // luminance volume
    Texels lightVector;   // RGB volume
    CubeTexels normalization;
    MaterialTextures materials;                     // the polygons' textures by material
    std::function<const Texels&(int index)> image;  // those textures' texels, by registry index
};

// Where a pixel's ray first meets a polygon.
struct Hit {
    int polygon = -1;
    Vec3 point;
};

class LitSceneModel {
public:
    LitSceneModel(const BspTree& tree, std::span<const Light> lights, const Vec3& eye, bool specularPath,
                  Textures textures)
        : tree_(tree), lights_(lights), eye_(eye), specular_(specularPath), textures_(std::move(textures)) {}

    std::optional<Hit> firstHit(const Vec3& direction) const {
        std::optional<Hit> best;
        double bestDistance = 0;
        const Vec3 far = eye_ + direction * 100000.0f;
        for (size_t i = 0; i < tree_.polygons().size(); ++i) {
            Vec3 point;
            if (!tree_.polygons()[i].intersectSegment(eye_, far, point)) continue;
            const double d = distance(point, eye_);
            if (!best || d < bestDistance) {
                best = Hit{int(i), point};
                bestDistance = d;
            }
        }
        return best;
    }

    // The colour the frame leaves on polygon p at point, 0..1 per channel, rounded to bytes
    // after each pass as the frame buffer holds it.
    Vec3 colourAt(const Polygon& p, const Vec3& point) const {
        Vec3 light;
        int passes = 0;
        for (const Light& l : lights_) {
            if (!p.isLitBy(l)) continue;
            const Vec3 pass = quantise(lightPass(p, l, point));
            light = passes == 0 ? pass : quantise(pass + light - times(pass, light));  // src (1 - dst) + dst
            ++passes;
        }
        if (passes == 0) return Vec3(0, 0, 0);
        const Vec3 colour = colourTexel(p, point);
        return quantise(times(colour, light) * 2.0f);
    }

    // The colour map's texel under point.
    Vec3 colourTexel(const Polygon& p, const Vec3& point) const {
        return textures_.image(textures_.materials.of(p.material).colourMap).repeatNearest(p.texS(point), p.texT(point));
    }

    // One light's pass before it reaches the frame buffer.
    Vec3 lightPass(const Polygon& p, const Light& l, const Vec3& point) const {
        const Vec3 unit0 = interpolate(p, point, [&](const Vec3& v) { return lightCoordinate(p, l, v); });
        const Vec3 normal =
            textures_.image(textures_.materials.of(p.material).normalMap).repeatNearest(p.texS(point), p.texT(point));
        const Vec3 colour(l.colour.x, l.colour.y, l.colour.z);
        if (specular_) {
            const Vec3 attenuation = textures_.attenuation.linear(unit0.x, unit0.y, unit0.z);
            const Vec3 half = interpolate(p, point, [&](const Vec3& v) { return halfAngle(p, l, v); });
            const double d = dotWide(expand(normal), expand(textures_.normalization.sample(half)));
            const double d8 = std::pow(d * d, 4);
            return times(attenuation, colour) * float(d8);
        }
        const Vec3 toLight = textures_.lightVector.linear(unit0.x, unit0.y, unit0.z);
        const double d = std::clamp(4 * dotWide(toLight - Vec3(0.5f, 0.5f, 0.5f), normal - Vec3(0.5f, 0.5f, 0.5f)), 0.0, 1.0);
        return colour * float(d);
    }

private:
    // The unit-0 coordinate drawLit gives vertex v: the light in tangent space, its sphere
    // scaled onto the unit cube.
    static Vec3 lightCoordinate(const Polygon& p, const Light& l, const Vec3& v) {
        const Vec3 w = l.position - v;
        const double k = 0.5 / l.radius;
        return Vec3(float(dotWide(w, p.texU) * k + 0.5), float(dotWide(w, p.texV) * k + 0.5),
                    float(dotWide(w, p.plane.normal) * k + 0.5));
    }

    Vec3 halfAngle(const Polygon& p, const Light& l, const Vec3& v) const {
        Vec3 toEye = eye_ - v, toLight = l.position - v;
        toEye.normalizeFast();
        toLight.normalizeFast();
        Vec3 h = toEye + toLight;
        h.normalizeFast();
        return Vec3(dot(h, p.texU), dot(h, p.texV), dot(h, p.plane.normal));
    }

    // A per-vertex value interpolated at point over the fan triangle holding it, as the
    // rasteriser interpolates it (perspective-correct, that is linear on the polygon).
    template <class PerVertex>
    static Vec3 interpolate(const Polygon& p, const Vec3& point, PerVertex value) {
        const Vec3& v0 = p.vertices[0];
        for (int i = 2; i < p.vertexCount(); ++i) {
            const Vec3 &v1 = p.vertices[size_t(i - 1)], &v2 = p.vertices[size_t(i)];
            const Vec3 n = cross(v1 - v0, v2 - v0), w = point - v0;
            const double nn = dotWide(n, n);
            const double b = dotWide(cross(w, v2 - v0), n) / nn, c = dotWide(cross(v1 - v0, w), n) / nn;
            const double a = 1 - b - c;
            constexpr double slack = 1e-6;
            if (a < -slack || b < -slack || c < -slack) continue;
            const Vec3 x0 = value(v0), x1 = value(v1), x2 = value(v2);
            return Vec3(float(a * x0.x + b * x1.x + c * x2.x), float(a * x0.y + b * x1.y + c * x2.y),
                        float(a * x0.z + b * x1.z + c * x2.z));
        }
        return value(point);
    }

    const BspTree& tree_;
    std::span<const Light> lights_;
    Vec3 eye_;
    bool specular_;
    Textures textures_;
};

}  // namespace lit_model
