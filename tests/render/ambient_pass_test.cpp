// A convex polygon cut into quads for the ambient pass: drawn as a driver splits a quad,
// (0, 1, 3) and (1, 2, 3), the triangles keep the polygon's winding and add up to its area,
// whatever the corner count.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/ambient_pass.h"

namespace {

// The corners of a regular polygon, counter-clockwise in x, y.
std::vector<QuadCorner> regularPolygon(int count) {
    std::vector<QuadCorner> fan;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        fan.push_back({float(std::cos(a)), float(std::sin(a)), 0, 0, 0});
    }
    return fan;
}

double signedArea(const QuadCorner& a, const QuadCorner& b, const QuadCorner& c) {
    return 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y));
}

TEST(AmbientQuads, CoverTheConvexPolygonWithItsWinding) {
    for (const int count : {0, 1, 2, 3, 4, 5, 6, 7, 12}) {
        const std::vector<QuadCorner> fan = regularPolygon(count);
        std::vector<QuadBatch::Quad> quads;
        appendFanAsQuads(fan, {0.25f, 0.5f, 1.0f}, quads);
        EXPECT_EQ(quads.size(), count < 3 ? 0u : size_t(count - 1) / 2) << count << " corners";

        double polygonArea = 0, drawnArea = 0;
        for (int i = 1; i + 1 < count; ++i) polygonArea += signedArea(fan[0], fan[size_t(i)], fan[size_t(i + 1)]);
        for (const QuadBatch::Quad& q : quads) {
            const auto& c = q.corners;
            for (const double area : {signedArea(c[0], c[1], c[3]), signedArea(c[1], c[2], c[3])}) {
                EXPECT_GE(area, -1e-9) << count << " corners: a triangle turned the other way";
                drawnArea += area;
            }
            EXPECT_EQ(q.colour, (std::array<float, 3>{0.25f, 0.5f, 1.0f}));
        }
        EXPECT_NEAR(drawnArea, polygonArea, 1e-6) << count << " corners";
    }
}

}  // namespace
