/*
 * Measures and checks polygon loops whose last corner joins the first. Plane distance, planarity
 * and convexity all rest on frontNormal, so the first, second and last corners must not be
 * collinear. Area and edge pairing work from the corners alone.
 */
#include "content/level_geometry.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

double distanceToSegment(const DVec3& p, const DVec3& a, const DVec3& b) {
    const DVec3 ab = b - a;
    const double span = dot(ab, ab);
    // A segment of zero length counts as the point a.
    const double t = span > 0 ? std::clamp(dot(p - a, ab) / span, 0.0, 1.0) : 0.0;
    return length(p - (a + ab * t));
}

}  // namespace

DVec3 frontNormal(const PolygonLoop& polygon) {
    const DVec3 toLast = polygon.back() - polygon.front();
    const DVec3 toSecond = polygon[1] - polygon.front();
    return normalized(cross(toSecond, toLast));
}

double planeDistance(const PolygonLoop& polygon, const DVec3& p) {
    return dot(frontNormal(polygon), p - polygon.front());
}

double distanceToPolygon(const PolygonLoop& polygon, const DVec3& p) {
    const DVec3 n = frontNormal(polygon);
    const double height = dot(n, p - polygon.front());
    const DVec3 foot = p - n * height;
    // The foot lies inside when it is on the inner side of every edge.
    bool inside = true;
    const size_t count = polygon.size();
    for (size_t i = 0; i < count && inside; ++i) {
        const DVec3& a = polygon[i];
        const DVec3& b = polygon[(i + 1) % count];
        // Zero counts as inside, so a foot exactly on an edge gives the plain height.
        inside = dot(cross(b - a, foot - a), n) >= 0;
    }
    if (inside) return std::fabs(height);
    // Measured from p and not from the foot, so the height is included; the closing edge gives the
    // first candidate.
    double nearest = distanceToSegment(p, polygon.back(), polygon.front());
    for (size_t i = 0; i + 1 < count; ++i) nearest = std::min(nearest, distanceToSegment(p, polygon[i], polygon[i + 1]));
    return nearest;
}

double planarityError(const PolygonLoop& polygon) {
    double worst = 0;
    for (const DVec3& corner : polygon) worst = std::max(worst, std::fabs(planeDistance(polygon, corner)));
    return worst;
}

bool isConvex(const PolygonLoop& polygon) {
    const DVec3 n = frontNormal(polygon);
    const size_t count = polygon.size();
    for (size_t i = 0; i < count; ++i) {
        const DVec3& a = polygon[i];
        const DVec3& b = polygon[(i + 1) % count];
        const DVec3& c = polygon[(i + 2) % count];
        // The cross product is not normalized, so the tolerance grows stricter as an angle for
        // longer edges.
        if (dot(cross(b - a, c - b), n) < -1e-9) return false;
    }
    return true;
}

double polygonArea(const PolygonLoop& polygon) {
    DVec3 sum;
    for (size_t i = 1; i + 1 < polygon.size(); ++i)
        sum = sum + cross(polygon[i] - polygon[0], polygon[i + 1] - polygon[0]);
    // The fan's cross products are added as vectors, so parts that turn backwards cancel. A 4 by 3
    // rectangle sums to length 24 and gives 12.
    return 0.5 * length(sum);
}

std::vector<DirectedEdge> unpairedEdges(const std::vector<PolygonLoop>& polygons) {
    // Count each directed edge; an ordered map keeps the report's order the same every run.
    std::map<std::pair<DVec3, DVec3>, int> uses;
    for (const PolygonLoop& polygon : polygons)
        for (size_t i = 0; i < polygon.size(); ++i) ++uses[{polygon[i], polygon[(i + 1) % polygon.size()]}];
    std::vector<DirectedEdge> unpaired;
    for (const auto& [edge, count] : uses) {
        const auto reverse = uses.find({edge.second, edge.first});
        // Corners match only when their numbers are equal, without tolerance. An edge used twice
        // is listed once, and so is its reverse if that occurs.
        if (count != 1 || reverse == uses.end() || reverse->second != 1) unpaired.push_back({edge.first, edge.second});
    }
    return unpaired;
}
