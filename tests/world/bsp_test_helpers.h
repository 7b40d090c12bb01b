#pragma once
// Shared checks for the tree tests.

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/support/reference_bsp.h"
#include "world/bsp_tree.h"

namespace bsp_test {

inline Polygon polygonOf(std::vector<Vec3> corners) {
    Polygon p;
    p.vertices = std::move(corners);
    p.computePlane();
    return p;
}

// Axis-aligned square at height y, normal up, from (x0, z0) to (x1, z1).
inline Polygon floorSquare(float y, float x0, float z0, float x1, float z1) {
    return polygonOf({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
}

inline bool sameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline ::testing::AssertionResult samePolygon(const Polygon& a, const Polygon& b) {
    if (a.vertices.size() != b.vertices.size()) return ::testing::AssertionFailure() << "vertex counts differ";
    for (size_t i = 0; i < a.vertices.size(); ++i)
        if (!sameBits(a.vertices[i], b.vertices[i])) return ::testing::AssertionFailure() << "vertex " << i << " differs";
    if (std::memcmp(&a.plane, &b.plane, sizeof a.plane) != 0) return ::testing::AssertionFailure() << "planes differ";
    if (a.flags != b.flags) return ::testing::AssertionFailure() << "flags differ";
    return ::testing::AssertionSuccess();
}

// Same shape, same node numbering, same polygons bit for bit.
inline ::testing::AssertionResult sameTree(const BspTree& tree, const reference_bsp::Tree& expected) {
    if (tree.root() != expected.root) return ::testing::AssertionFailure() << "roots differ";
    if (tree.nodeCount() != int(expected.nodes.size()))
        return ::testing::AssertionFailure() << tree.nodeCount() << " nodes, expected " << expected.nodes.size();
    if (tree.buildStats().piecesMade != expected.piecesMade) return ::testing::AssertionFailure() << "piece counts differ";
    for (int i = 0; i < tree.nodeCount(); ++i) {
        const BspNode& n = tree.node(i);
        const BspNode& e = expected.nodes[size_t(i)];
        if (n.front != e.front || n.back != e.back)
            return ::testing::AssertionFailure() << "node " << i << " has other children";
        const ::testing::AssertionResult same = samePolygon(tree.polygonOf(i), expected.polygons[size_t(e.polygon)]);
        if (!same) return ::testing::AssertionFailure() << "node " << i << ": " << same.message();
    }
    return ::testing::AssertionSuccess();
}

// Two trees alike in shape, numbering and polygons, bit for bit.
inline ::testing::AssertionResult sameTrees(const BspTree& tree, const BspTree& expected) {
    if (tree.root() != expected.root()) return ::testing::AssertionFailure() << "roots differ";
    if (tree.nodeCount() != expected.nodeCount())
        return ::testing::AssertionFailure() << tree.nodeCount() << " nodes, expected " << expected.nodeCount();
    for (int i = 0; i < tree.nodeCount(); ++i) {
        if (tree.node(i).front != expected.node(i).front || tree.node(i).back != expected.node(i).back)
            return ::testing::AssertionFailure() << "node " << i << " has other children";
        const ::testing::AssertionResult same = samePolygon(tree.polygonOf(i), expected.polygonOf(i));
        if (!same) return ::testing::AssertionFailure() << "node " << i << ": " << same.message();
    }
    return ::testing::AssertionSuccess();
}

// Vector area of a polygon, half the sum of the fan's cross products (any planar polygon).
inline double area(const Polygon& p) {
    double ax = 0, ay = 0, az = 0;
    for (size_t i = 1; i + 1 < p.vertices.size(); ++i) {
        const Vec3 c = cross(p.vertices[i] - p.vertices[0], p.vertices[i + 1] - p.vertices[0]);
        ax += c.x;
        ay += c.y;
        az += c.z;
    }
    return 0.5 * std::sqrt(ax * ax + ay * ay + az * az);
}

inline double totalArea(const std::vector<Polygon>& polygons) {
    double sum = 0;
    for (const Polygon& p : polygons) sum += area(p);
    return sum;
}

// Runs fn on a thread with a small stack, where anything that recursed once per tree level
// would overflow.
inline void onSmallStack(const std::function<void()>& fn) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&fn)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// count coplanar squares along x at height 0, which build a chain count nodes deep (a
// coplanar polygon goes to the front).
inline std::vector<Polygon> coplanarChain(int count) {
    std::vector<Polygon> polygons;
    for (int i = 0; i < count; ++i) polygons.push_back(floorSquare(0, float(i), 0, float(i) + 0.5f, 1));
    return polygons;
}

}  // namespace bsp_test
