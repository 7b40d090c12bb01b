// The round hall: a floor and a ceiling of concentric rings of cells, and a wall of
// segments with a door towards each wing and alcoves round the lamps that stand beyond it.
// Neighbouring cells share whole edges, also where a ring doubles its corner count (those
// cells have three outer corners) and round every opening.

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

// Whether the wall segment whose lower corner is `lower` lies in the run of `segments`
// segments centred on corner `centre`, round the ring of `count` corners.
bool inOpening(int lower, int centre, int segments, int count) {
    return ((lower - (centre - segments / 2)) % count + count) % count < segments;
}

void addAlcove(std::vector<LevelFace>& faces, const HallPlan& hall, const HallAlcove& alcove) {
    const AlcoveCorners corners = alcoveCorners(hall, alcove);
    const std::vector<DVec3>& front = corners.front;
    const std::vector<DVec3>& back = corners.back;
    for (size_t k = 0; k + 1 < front.size(); ++k) {
        const PolygonLoop cell{front[k], front[k + 1], back[k + 1], back[k]};
        PolygonLoop sill, lintel;
        for (const DVec3& p : cell) {
            sill.push_back(withHeight(p, alcove.bottom));
            lintel.push_back(withHeight(p, alcove.top));
        }
        faces.push_back(makeFace(sill, {0, 1, 0}, {alcove.floor}, floorFrame(alcove.bottom)));
        faces.push_back(makeFace(lintel, {0, -1, 0}, {alcove.ceiling}, ceilingFrame(alcove.top)));
    }
    // Walked on from the hall wall's walk, which meets the opening at its higher corner: out
    // along one side, across the back, in along the other side.
    WallRun run;
    for (double y : hall.wallRows)
        if (y >= alcove.bottom && y <= alcove.top) run.rows.push_back(y);
    run.baseY = hall.floorY;
    run.points = {front.back(), back.back()};
    run.startS = addWallRun(faces, run, {alcove.walls});
    run.points.assign(back.rbegin(), back.rend());
    run.startS = addWallRun(faces, run, {alcove.back});
    run.points = {back.front(), front.front()};
    addWallRun(faces, run, {alcove.walls});
}

}  // namespace

AlcoveCorners alcoveCorners(const HallPlan& hall, const HallAlcove& alcove) {
    const int count = hall.wallSegments;
    const std::vector<DVec3> ring = ringCorners(hall.wallRadius(), count);
    const double angle = 2 * std::numbers::pi * alcove.centreCorner / count;
    const DVec3 out{std::cos(angle), 0, std::sin(angle)};
    AlcoveCorners corners;
    for (int k = -alcove.segments / 2; k <= alcove.segments / 2; ++k) {
        const int index = ((alcove.centreCorner + k) % count + count) % count;
        const DVec3& p = ring[size_t(index)];
        const DVec3 q = p + out * (alcove.backDistance - dot(p, out));
        corners.indices.push_back(index);
        corners.front.push_back(p);
        corners.back.push_back({snapToGrid(q.x) + 0.0, 0, snapToGrid(q.z) + 0.0});
    }
    return corners;
}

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
        const FloorRing& ring = hall.rings[k];
        const std::vector<DVec3>* inner = k == 0 ? nullptr : &rings[k - 1];
        addRingCells(brush.faces, inner, rings[k], ring.floorY, true, {ring.material});
        addRingCells(brush.faces, inner, rings[k], ring.ceilingY, false, {hall.ceiling});
        if (k == 0) continue;
        const FloorRing& in = hall.rings[k - 1];
        // Steps on the inner ring's corners: walked clockwise their fronts face the axis
        // (a floor sunk inside), counter-clockwise away from it (a ceiling hanging inside).
        auto addStep = [&](double a, double b, bool facingAxis) {
            if (a == b) return;
            WallRun step;
            const size_t count = inner->size();
            for (size_t i = 0; i < count; ++i) step.points.push_back((*inner)[facingAxis ? (count - i) % count : i]);
            step.closed = true;
            step.rows = {std::min(a, b), std::max(a, b)};
            step.baseY = std::min(a, b);
            step.nominalSegment = hall.stepSegment;
            addWallRun(brush.faces, step, {hall.step});
        };
        addStep(in.floorY, ring.floorY, in.floorY < ring.floorY);
        addStep(in.ceilingY, ring.ceilingY, in.ceilingY > ring.ceilingY);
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
    auto isOpening = [&](size_t segment, size_t row) {
        // The segment runs from corner lower + 1 to corner lower.
        const int lower = (count - int(segment) - 1 + count) % count;
        const double y0 = hall.wallRows[row], y1 = hall.wallRows[row + 1];
        for (const WingPlan& wing : wings)
            if (y0 >= hall.doorBottom && y1 <= hall.doorTop &&
                inOpening(lower, doorCentreIndex(hall, wing), 2 * half, count))
                return true;
        for (const HallAlcove& alcove : hall.alcoves)
            if (y0 >= alcove.bottom && y1 <= alcove.top &&
                inOpening(lower, alcove.centreCorner, alcove.segments, count))
                return true;
        return false;
    };
    addWallRun(brush.faces, run, {hall.wall}, isOpening);
    for (const HallAlcove& alcove : hall.alcoves) addAlcove(brush.faces, hall, alcove);
    return brush;
}
