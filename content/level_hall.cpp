// The round hall: a floor and a ceiling of concentric rings of cells, and a wall of
// segments with a door towards each wing. Neighbouring cells share whole edges, also where
// a ring doubles its corner count (those cells have three outer corners).

#include <cassert>
#include <cmath>
#include <numbers>

#include "content/level_parts.h"

namespace {

DVec3 withHeight(DVec3 point, double y) {
    point.y = y;
    return point;
}

void addRingCells(std::vector<LevelFace>& faces, const std::vector<DVec3>* inner, const std::vector<DVec3>& outer,
                  double y, bool facesUp, const FaceStyle& style) {
    const DVec3 front{0, facesUp ? 1.0 : -1.0, 0};
    const TextureFrame frame = facesUp ? floorFrame(y) : ceilingFrame(y);
    if (!inner) {
        PolygonLoop centre;
        for (const DVec3& corner : outer) centre.push_back(withHeight(corner, y));
        faces.push_back(makeFace(centre, front, style, frame));
        return;
    }
    const size_t count = inner->size();
    const size_t ratio = outer.size() / count;
    assert(ratio == 1 || ratio == 2);
    for (size_t i = 0; i < count; ++i) {
        PolygonLoop cell{withHeight((*inner)[i], y), withHeight((*inner)[(i + 1) % count], y)};
        for (int k = int(ratio); k >= 0; --k)
            cell.push_back(withHeight(outer[(ratio * i + size_t(k)) % outer.size()], y));
        faces.push_back(makeFace(cell, front, style, frame));
    }
}

}  // namespace

std::vector<DVec3> ringCorners(double radius, int corners) {
    // One eighth of the circle is computed; the rest is mirrored, so opposite walls and
    // the two doors match exactly.
    const int eighth = corners / 8;
    auto firstQuadrant = [&](int j) -> DVec3 {
        if (j > eighth) {
            const int mirrored = 2 * eighth - j;
            const double angle = mirrored * std::numbers::pi / (4 * eighth);
            return {snapToGrid(radius * std::sin(angle)), 0, snapToGrid(radius * std::cos(angle))};
        }
        const double angle = j * std::numbers::pi / (4 * eighth);
        return {snapToGrid(radius * std::cos(angle)), 0, snapToGrid(radius * std::sin(angle))};
    };
    std::vector<DVec3> ring;
    for (int i = 0; i < corners; ++i) {
        DVec3 p;
        if (i <= 2 * eighth) {
            p = firstQuadrant(i);
        } else if (i <= 4 * eighth) {
            p = firstQuadrant(4 * eighth - i);
            p.x = -p.x;
        } else if (i <= 6 * eighth) {
            p = firstQuadrant(i - 4 * eighth);
            p.x = -p.x;
            p.z = -p.z;
        } else {
            p = firstQuadrant(8 * eighth - i);
            p.z = -p.z;
        }
        ring.push_back({p.x + 0.0, 0, p.z + 0.0});  // + 0.0 turns -0 into 0
    }
    return ring;
}

int doorCentreIndex(const HallPlan& hall, const WingPlan& wing) {
    return wing.direction > 0 ? hall.wallSegments / 4 : 3 * hall.wallSegments / 4;
}

double hallWallS(const HallPlan& hall, int index) {
    // The wall is walked clockwise (seen from above) from corner 0, so its fronts face in:
    // corners 0, n - 1, n - 2, ...
    return hall.segmentWidth * ((hall.wallSegments - index) % hall.wallSegments);
}

LevelBrush buildHall(const HallPlan& hall, const std::vector<WingPlan>& wings) {
    LevelBrush brush;
    brush.name = "Hall";
    const double radius = hall.wallRadius();
    std::vector<std::vector<DVec3>> rings;
    for (const FloorRing& ring : hall.rings) rings.push_back(ringCorners(radius * ring.radiusFraction, ring.corners));
    assert(int(rings.back().size()) == hall.wallSegments);

    for (size_t k = 0; k < rings.size(); ++k) {
        const std::vector<DVec3>* inner = k == 0 ? nullptr : &rings[k - 1];
        addRingCells(brush.faces, inner, rings[k], hall.floorY, true, {hall.rings[k].material});
        addRingCells(brush.faces, inner, rings[k], hall.ceilingY, false, {hall.ceiling});
    }

    const std::vector<DVec3>& wallRing = rings.back();
    const int count = hall.wallSegments;
    WallRun run;  // walked as hallWallS describes
    for (int k = 0; k < count; ++k) run.points.push_back(wallRing[size_t((count - k) % count)]);
    run.closed = true;
    run.rows = hall.wallRows;
    run.baseY = hall.floorY;
    run.nominalSegment = hall.segmentWidth;
    const int half = hall.doorSegments / 2;
    auto isDoor = [&](size_t segment, size_t row) {
        if (hall.wallRows[row + 1] > hall.doorTop) return false;
        const int from = (count - int(segment)) % count;  // the segment runs from corner `from` to from - 1
        for (const WingPlan& wing : wings) {
            const int centre = doorCentreIndex(hall, wing);
            if (from - 1 >= centre - half && from <= centre + half) return true;
        }
        return false;
    };
    addWallRun(brush.faces, run, {hall.wall}, isDoor);
    return brush;
}
