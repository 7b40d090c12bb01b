/*
 * Turns outlines into textured faces appended to the caller's list. Each builder works out
 * corners, a front direction and a texture frame, and makeFace turns the loop to match that front.
 * Boxes and lathes send their upright sides through addWallRun, which carries texture s from
 * segment to segment. Horizontal parts use frames tied to world x and z.
 */
#include "content/level_faces.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace {

DVec3 atHeight(const DVec3& planPoint, double y) { return {planPoint.x, y, planPoint.z}; }

// Whole texture repeats do not change a picture; keep origins near the faces they serve.
double wrapTexels(double s, int period) { return s - period * std::floor(s / period); }

}  // namespace

// u cross v gives the front: up here, down in ceilingFrame, and cross(up, along) in wallFrame.
TextureFrame floorFrame(double y) { return {{0, y, 0}, {1, 0, 0}, {0, 0, -1}}; }

TextureFrame ceilingFrame(double y) { return {{0, y, 0}, {1, 0, 0}, {0, 0, 1}}; }

TextureFrame wallFrame(const DVec3& start, const DVec3& along, double s, const SurfaceMaterial& material,
                       double baseY) {
    // Stepping the origin back by the wrapped s changes s by whole repeats only: with s 300 and
    // width 256 the origin lies 44 units behind start.
    const double wrapped = wrapTexels(s, material.width);
    const DVec3 origin{start.x - along.x * wrapped, baseY, start.z - along.z * wrapped};
    return {origin, along, {0, -1, 0}};
}

LevelFace makeFace(PolygonLoop loop, const DVec3& front, const FaceStyle& style, const TextureFrame& frame) {
    // Corner 0 stays first, so a, b, c, d becomes a, d, c, b; the normal, taken from the first,
    // second and last corners, then flips.
    if (dot(frontNormal(loop), front) < 0) std::reverse(loop.begin() + 1, loop.end());
    // Allows about 2.5 degrees of tilt. Corners that give no normal, such as repeated ones, also
    // fail here, because every comparison with NaN is false.
    assert(dot(frontNormal(loop), normalized(front)) > 0.999);
    LevelFace face;
    face.vertices = std::move(loop);
    face.material = style.material;
    face.flags = style.flags;
    face.role = style.role;
    face.textureOrigin = frame.origin;
    face.textureU = frame.u;
    face.textureV = frame.v;
    return face;
}

double addWallRun(std::vector<LevelFace>& faces, const WallRun& run, const FaceStyle& style,
                  const std::function<bool(size_t, size_t)>& isOpening) {
    const size_t count = run.points.size();
    const size_t segments = run.closed ? count : count - 1;
    double s = run.startS;
    for (size_t segment = 0; segment < segments; ++segment) {
        const DVec3 a = atHeight(run.points[segment], 0);
        const DVec3 b = atHeight(run.points[(segment + 1) % count], 0);
        // Neighbouring points must differ in x or z, or this divides by zero.
        const DVec3 along = normalized(b - a);
        // Travel along +x gives a front towards -z.
        const DVec3 front = cross(WorldUp, along);
        const TextureFrame frame = wallFrame(a, along, s, style.material, run.baseY);
        for (size_t row = 0; row + 1 < run.rows.size(); ++row) {
            if (isOpening && isOpening(segment, row)) continue;
            const double y0 = run.rows[row], y1 = run.rows[row + 1];
            faces.push_back(makeFace({atHeight(a, y0), atHeight(b, y0), atHeight(b, y1), atHeight(a, y1)}, front,
                                     style, frame));
        }
        // Reached even when every row was an opening, so the pattern beyond a gap stays in step.
        s = run.nominalSegment > 0 ? run.startS + run.nominalSegment * double(segment + 1) : s + length(b - a);
    }
    return s;
}

void addHorizontalGrid(std::vector<LevelFace>& faces, const std::vector<std::vector<DVec3>>& corners, bool facesUp,
                       const FaceStyle& style) {
    // One height sets the frame for the whole grid, so all corners must share it; no row may be
    // shorter than the one before.
    const double y = corners.front().front().y;
    const TextureFrame frame = facesUp ? floorFrame(y) : ceilingFrame(y);
    const DVec3 front{0, facesUp ? 1.0 : -1.0, 0};
    for (size_t row = 0; row + 1 < corners.size(); ++row)
        for (size_t column = 0; column + 1 < corners[row].size(); ++column)
            faces.push_back(makeFace({corners[row][column], corners[row][column + 1], corners[row + 1][column + 1],
                                      corners[row + 1][column]},
                                     front, style, frame));
}

void addBox(std::vector<LevelFace>& faces, const DVec3& low, const DVec3& high, const FaceStyle& style,
            bool withTop, bool withBottom, double baseY) {
    WallRun sides;
    // This order makes addWallRun's fronts point outwards: the first side travels along +x at low
    // z and faces -z.
    sides.points = {{low.x, 0, low.z}, {high.x, 0, low.z}, {high.x, 0, high.z}, {low.x, 0, high.z}};
    sides.closed = true;
    sides.rows = {low.y, high.y};
    sides.baseY = baseY;
    addWallRun(faces, sides, style);
    const PolygonLoop top{{low.x, high.y, low.z}, {high.x, high.y, low.z}, {high.x, high.y, high.z},
                          {low.x, high.y, high.z}};
    const PolygonLoop bottom{{low.x, low.y, low.z}, {high.x, low.y, low.z}, {high.x, low.y, high.z},
                             {low.x, low.y, high.z}};
    if (withTop) faces.push_back(makeFace(top, {0, 1, 0}, style, floorFrame(high.y)));
    if (withBottom) faces.push_back(makeFace(bottom, {0, -1, 0}, style, ceilingFrame(low.y)));
}

void addLathe(std::vector<LevelFace>& faces, const DVec3& centre, int sides, double firstCornerAngle,
              const std::vector<ProfileStep>& profile, const FaceStyle& style, double baseY) {
    auto ring = [&](double apothem) {
        // Corners lie farther out than the flat sides: eight sides with apothem 16 put them at
        // about 17.32 before snapping. Equal apothems give identical corners on each call, so
        // stacked steps share their edges.
        const double circumradius = apothem / std::cos(std::numbers::pi / sides);
        std::vector<DVec3> corners;
        for (int i = 0; i < sides; ++i) {
            const double angle = firstCornerAngle + 2 * std::numbers::pi * i / sides;
            corners.push_back({snapToGrid(centre.x + circumradius * std::cos(angle)), 0,
                               snapToGrid(centre.z + circumradius * std::sin(angle))});
        }
        return corners;
    };
    for (size_t step = 0; step + 1 < profile.size(); ++step) {
        const ProfileStep& lower = profile[step];
        const ProfileStep& upper = profile[step + 1];
        if (lower.apothem == upper.apothem) {
            WallRun run;
            run.points = ring(lower.apothem);
            run.closed = true;
            run.rows = {lower.y, upper.y};
            run.baseY = baseY;
            // The side length before snapping, about 13.25 for eight sides and apothem 16.
            run.nominalSegment = 2 * lower.apothem * std::tan(std::numbers::pi / sides);
            addWallRun(faces, run, style);
            continue;
        }
        const std::vector<DVec3> from = ring(lower.apothem), to = ring(upper.apothem);
        // The ledge lies flat at lower.y and upper.y is not read, so one step must not change both
        // apothem and height. Going from 16 to 12 steps in and faces up.
        const DVec3 front{0, upper.apothem < lower.apothem ? 1.0 : -1.0, 0};
        const TextureFrame frame = front.y > 0 ? floorFrame(lower.y) : ceilingFrame(lower.y);
        for (int i = 0; i < sides; ++i) {
            const size_t a = size_t(i), b = size_t((i + 1) % sides);
            faces.push_back(makeFace({atHeight(from[a], lower.y), atHeight(from[b], lower.y),
                                      atHeight(to[b], lower.y), atHeight(to[a], lower.y)},
                                     front, style, frame));
        }
    }
}
