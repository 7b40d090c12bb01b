#pragma once
// Polygon sets made in code for the tree tests and the benchmark: random convex polygons, and
// levels built like real ones (a grid of rooms joined by doorways, pillars, staircases), with
// the many coplanar, axis-aligned faces such levels have; two kinds of very large map that
// stress the build in other ways (one plane holding every polygon, a cloud of small triangles);
// a small level whose large triangles all cross one another; and floors whose tiles tie.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "world/polygon.h"

namespace generated_levels {

// A polygon through the given corners whose plane faces `facing` (the order is turned round
// when it does not); no polygon when the corners give no plane.
inline void addFace(std::vector<Polygon>& out, std::vector<Vec3> corners, const Vec3& facing) {
    Polygon p;
    p.vertices = std::move(corners);
    p.computePlane();
    if (dot(p.plane.normal, facing) < 0) {
        std::vector<Vec3> reversed(p.vertices.rbegin(), p.vertices.rend());
        p.vertices = std::move(reversed);
        p.computePlane();
    }
    if (!p.hasUsablePlane()) return;
    const Vec3 edge = p.vertices[1] - p.vertices[0];
    p.setTextureFrame(p.vertices[0], edge / (256 * length(edge)), cross(p.plane.normal, edge) / (256 * length(edge)));
    out.push_back(std::move(p));
}

// Axis-aligned rectangle: lo and hi differ in exactly two coordinates.
inline void addRect(std::vector<Polygon>& out, const Vec3& lo, const Vec3& hi, const Vec3& facing) {
    if (lo.x == hi.x)
        addFace(out, {{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}}, facing);
    else if (lo.y == hi.y)
        addFace(out, {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}}, facing);
    else
        addFace(out, {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}}, facing);
}

// count convex polygons of 3 to 8 corners, each in a random plane, inside a cube of the given size.
inline std::vector<Polygon> randomConvexSoup(int count, uint32_t seed, float extent = 100) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    std::normal_distribution<float> gauss(0, 1);
    std::vector<Polygon> out;
    while (int(out.size()) < count) {
        const Vec3 centre(unit(rng) * extent, unit(rng) * extent, unit(rng) * extent);
        Vec3 normal(gauss(rng), gauss(rng), gauss(rng));
        if (lengthSquared(normal) < 1e-4f) continue;
        normal.normalize();
        Vec3 u = cross(normal, std::fabs(normal.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
        u.normalize();
        const Vec3 v = cross(normal, u);
        const float ru = extent * (0.01f + 0.15f * unit(rng)), rv = extent * (0.01f + 0.15f * unit(rng));
        const int corners = 3 + int(unit(rng) * 6) % 6;
        // Corners at evenly spread angles with a little jitter, so that none is degenerate.
        const float turn = unit(rng) * 6.2831853f;
        std::vector<Vec3> ring;
        for (int k = 0; k < corners; ++k) {
            const float a = turn + (float(k) + 0.5f * unit(rng)) * 6.2831853f / float(corners);
            ring.push_back(centre + u * (ru * std::cos(a)) + v * (rv * std::sin(a)));
        }
        addFace(out, std::move(ring), normal);
    }
    return out;
}

// count square tiles of 64 units in one floor, rows of ceil(sqrt(count)), facing up.
inline std::vector<Polygon> quadGrid(int count) {
    const int row = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    std::vector<Polygon> out;
    for (int i = 0; i < count; ++i) {
        const float x = float(i % row) * 64, z = float(i / row) * 64;
        addRect(out, {x, 0, z}, {x + 64, 0, z + 64}, Vec3(0, 1, 0));
    }
    return out;
}

// count triangles, each with corners anywhere in a 64-unit cube around a random centre; the
// centres fill a cube grown with the count, so that the crowding stays the same at any size.
inline std::vector<Polygon> randomTriangles(int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    const float extent = 64 * std::cbrt(float(count));
    std::vector<Polygon> out;
    while (int(out.size()) < count) {
        const Vec3 centre(unit(rng) * extent, unit(rng) * extent, unit(rng) * extent);
        std::vector<Vec3> corners;
        for (int k = 0; k < 3; ++k)
            corners.push_back(centre + Vec3(unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f) * 64);
        Polygon p;
        p.vertices = std::move(corners);
        p.computePlane();
        if (p.hasUsablePlane()) out.push_back(std::move(p));
    }
    return out;
}

// count triangles with corners anywhere in one cube of the given side, in random planes, each
// crossing most of the others: nothing malformed, but the tree cuts them into ever more
// pieces, each crossing the next (a thousand make millions).
inline std::vector<Polygon> crossingTriangles(int count, uint32_t seed, float side = 2000) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> coordinate(-side / 2, side / 2);
    std::vector<Polygon> out;
    while (int(out.size()) < count) {
        Polygon p;
        for (int k = 0; k < 3; ++k) p.vertices.emplace_back(coordinate(rng), coordinate(rng), coordinate(rng));
        p.computePlane();
        if (p.hasUsablePlane()) out.push_back(std::move(p));
    }
    return out;
}

// nx x ny x nz closed boxes of 64 units, 128 apart, six faces each facing out: a large map
// of few planes and no cuts (60 x 60 x 10 make 216,000 polygons, 100 MB as an editor writes them).
inline std::vector<Polygon> boxGrid(int nx, int ny, int nz) {
    std::vector<Polygon> out;
    out.reserve(size_t(nx) * size_t(ny) * size_t(nz) * 6);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k) {
                const Vec3 lo(float(i) * 128, float(k) * 128, float(j) * 128), hi = lo + Vec3(64, 64, 64);
                addRect(out, lo, {hi.x, hi.y, lo.z}, Vec3(0, 0, -1));
                addRect(out, {lo.x, lo.y, hi.z}, hi, Vec3(0, 0, 1));
                addRect(out, lo, {hi.x, lo.y, hi.z}, Vec3(0, -1, 0));
                addRect(out, {lo.x, hi.y, lo.z}, hi, Vec3(0, 1, 0));
                addRect(out, lo, {lo.x, hi.y, hi.z}, Vec3(-1, 0, 0));
                addRect(out, {hi.x, lo.y, lo.z}, hi, Vec3(1, 0, 0));
            }
    return out;
}

// clusters of perCluster crossing triangles (200 units across) in a row along x, 1000 units
// apart, with a square wall between each two: the walls split the level at no cost, and each
// cluster is left a list short enough to be built as a job of its own, costly as a thousand
// crossing triangles are. The threaded build then spends nearly all its time in its workers.
inline std::vector<Polygon> crossingClusters(int clusters, int perCluster, uint32_t seed) {
    std::vector<Polygon> out;
    for (int k = 0; k < clusters; ++k) {
        const float centre = float(k) * 1000;
        for (Polygon& p : crossingTriangles(perCluster, seed + uint32_t(k), 200)) {
            for (Vec3& v : p.vertices) v.x += centre;
            p.computePlane();
            out.push_back(std::move(p));
        }
        if (k + 1 == clusters) break;
        const float x = centre + 500;
        addFace(out, {{x, -100, -100}, {x, 100, -100}, {x, 100, 100}, {x, -100, 100}}, Vec3(1, 0, 0));
    }
    return out;
}

// count square tiles of 3 units in four floors 5 units apart, a third of them with one corner
// lifted by a unit off the floor. The lifted corner is not one of the three a plane is taken
// from, so such a tile shares its plane with the flat ones bit for bit and yet lies in front of
// it: candidates in one plane then score differently, and which of two equal scores comes first
// in the list is decided across planes.
inline std::vector<Polygon> floorsWithLiftedCorners(int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<Polygon> out;
    while (int(out.size()) < count) {
        const float y = float(pick(rng) % 4) * 5 - 10;
        const float x = float(pick(rng)) * 4, z = float(pick(rng)) * 4;
        std::vector<Vec3> corners = {{x, y, z}, {x, y, z + 3}, {x + 3, y, z + 3}, {x + 3, y, z}};
        if (pick(rng) < 30) corners[2].y += 1;
        Polygon p;
        p.vertices = std::move(corners);
        p.computePlane();
        out.push_back(std::move(p));
    }
    return out;
}

// A level of exactly `polygons` faces: rooms on a grid, in rows, each with a tiled floor, a
// ceiling, walls with doorways and short passages to the neighbours, pillars and sometimes a
// staircase along a wall. The last room is cut short to hit the count.
inline std::vector<Polygon> roomsLevel(int polygons, uint32_t seed) {
    constexpr float cell = 576, wall = 64, doorHalf = 64, doorHeight = 192;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 99);
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(polygons) / 45.0))));
    std::vector<Polygon> out;
    for (int room = 0; int(out.size()) < polygons; ++room) {
        const int i = room % columns, j = room / columns;
        const float x0 = float(i) * cell + wall / 2, x1 = float(i + 1) * cell - wall / 2;
        const float z0 = float(j) * cell + wall / 2, z1 = float(j + 1) * cell - wall / 2;
        const float h = 256 + 64 * float(pick(rng) % 3);
        const float xm = (x0 + x1) / 2, zm = (z0 + z1) / 2;
        const Vec3 up(0, 1, 0), down(0, -1, 0);
        // Floor in four tiles, all rooms at the same height; one ceiling.
        for (const float fx : {x0, xm})
            for (const float fz : {z0, zm}) addRect(out, {fx, 0, fz}, {fx + (x1 - x0) / 2, 0, fz + (z1 - z0) / 2}, up);
        addRect(out, {x0, h, z0}, {x1, h, z1}, down);
        // Walls, with a doorway towards every neighbour cell; passages through the wall
        // towards lower x and lower z.
        const bool doorW = i > 0, doorE = i + 1 < columns, doorN = j > 0, doorS = true;
        auto wallX = [&](float x, float facing, bool door, bool passage) {
            const Vec3 f(facing, 0, 0);
            if (!door) return addRect(out, {x, 0, z0}, {x, h, z1}, f);
            addRect(out, {x, 0, z0}, {x, h, zm - doorHalf}, f);
            addRect(out, {x, 0, zm + doorHalf}, {x, h, z1}, f);
            addRect(out, {x, doorHeight, zm - doorHalf}, {x, h, zm + doorHalf}, f);
            if (!passage) return;
            const float xa = x - wall, xb = x;
            addRect(out, {xa, 0, zm - doorHalf}, {xb, 0, zm + doorHalf}, up);
            addRect(out, {xa, doorHeight, zm - doorHalf}, {xb, doorHeight, zm + doorHalf}, down);
            addRect(out, {xa, 0, zm - doorHalf}, {xb, doorHeight, zm - doorHalf}, Vec3(0, 0, 1));
            addRect(out, {xa, 0, zm + doorHalf}, {xb, doorHeight, zm + doorHalf}, Vec3(0, 0, -1));
        };
        auto wallZ = [&](float z, float facing, bool door, bool passage) {
            const Vec3 f(0, 0, facing);
            if (!door) return addRect(out, {x0, 0, z}, {x1, h, z}, f);
            addRect(out, {x0, 0, z}, {xm - doorHalf, h, z}, f);
            addRect(out, {xm + doorHalf, 0, z}, {x1, h, z}, f);
            addRect(out, {xm - doorHalf, doorHeight, z}, {xm + doorHalf, h, z}, f);
            if (!passage) return;
            const float za = z - wall, zb = z;
            addRect(out, {xm - doorHalf, 0, za}, {xm + doorHalf, 0, zb}, up);
            addRect(out, {xm - doorHalf, doorHeight, za}, {xm + doorHalf, doorHeight, zb}, down);
            addRect(out, {xm - doorHalf, 0, za}, {xm - doorHalf, doorHeight, zb}, Vec3(1, 0, 0));
            addRect(out, {xm + doorHalf, 0, za}, {xm + doorHalf, doorHeight, zb}, Vec3(-1, 0, 0));
        };
        wallX(x0, 1, doorW, doorW);
        wallX(x1, -1, doorE, false);
        wallZ(z0, 1, doorN, doorN);
        wallZ(z1, -1, doorS, false);
        // Pillars from floor to ceiling, a few sizes.
        const int pillars = pick(rng) % 4;
        for (int k = 0; k < pillars; ++k) {
            const float half = 12 + 4 * float(pick(rng) % 4);
            const float px = x0 + 96 + float(pick(rng)) * (x1 - x0 - 192) / 100;
            const float pz = z0 + 96 + float(pick(rng)) * (z1 - z0 - 192) / 100;
            addRect(out, {px - half, 0, pz - half}, {px - half, h, pz + half}, Vec3(-1, 0, 0));
            addRect(out, {px + half, 0, pz - half}, {px + half, h, pz + half}, Vec3(1, 0, 0));
            addRect(out, {px - half, 0, pz - half}, {px + half, h, pz - half}, Vec3(0, 0, -1));
            addRect(out, {px - half, 0, pz + half}, {px + half, h, pz + half}, Vec3(0, 0, 1));
        }
        // A staircase up the far wall: tread, riser and two sides per step.
        if (pick(rng) < 40) {
            const int steps = 6 + pick(rng) % 5;
            const float sx0 = x0 + 32, sx1 = sx0 + 128, rise = 16, run = 32;
            for (int s = 0; s < steps; ++s) {
                const float za = z1 - float(steps - s) * run, y = float(s + 1) * rise;
                addRect(out, {sx0, y, za}, {sx1, y, z1}, up);
                addRect(out, {sx0, y - rise, za}, {sx1, y, za}, Vec3(0, 0, -1));
                addRect(out, {sx0, 0, za}, {sx0, y, za + run}, Vec3(-1, 0, 0));
                addRect(out, {sx1, 0, za}, {sx1, y, za + run}, Vec3(1, 0, 0));
            }
        }
    }
    out.resize(size_t(polygons));
    return out;
}

}  // namespace generated_levels
