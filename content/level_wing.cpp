// A wing: a straight corridor from a hall door to an end wall with a niche behind an
// opening. Its floor and ceiling grids take their columns from the door's wall corners, so
// the throat cells meet the hall's cells and wall segments edge to edge.

#include <cmath>

#include "content/level_parts.h"

namespace {

struct WingFrame {
    std::vector<DVec3> door;      // the door's wall corners, from the run's first jamb to its last
    std::vector<double> columns;  // x of those corners
    std::vector<double> gridZ;    // z of the grid rows, from the throat to the end wall
    std::vector<double> rows;     // wall cell boundaries, floor to door top
    double endZ = 0, nicheZ = 0;
};

WingFrame frameOf(const HallPlan& hall, const WingPlan& wing) {
    WingFrame frame;
    const std::vector<DVec3> ring = ringCorners(hall.wallRadius(), hall.wallSegments);
    const int centre = doorCentreIndex(hall, wing), half = hall.doorSegments / 2;
    // The hall's wall walk meets the door at its higher corner index, so the wing's wall
    // walk starts there to keep the fronts facing in.
    for (int i = centre + half; i >= centre - half; --i) frame.door.push_back(ring[size_t(i)]);
    for (const DVec3& corner : frame.door) frame.columns.push_back(corner.x);
    for (int r = 0; r <= wing.gridRows; ++r)
        frame.gridZ.push_back(wing.direction *
                              snapToGrid(wing.throatEnd + (wing.endZ - wing.throatEnd) * r / wing.gridRows));
    for (double y : hall.wallRows)
        if (y <= hall.doorTop) frame.rows.push_back(y);
    frame.endZ = frame.gridZ.back();
    frame.nicheZ = wing.direction * (wing.endZ + wing.nicheDepth);
    return frame;
}

std::vector<std::vector<DVec3>> corridorGrid(const WingFrame& frame, double y) {
    std::vector<std::vector<DVec3>> corners;
    std::vector<DVec3> throat;
    for (const DVec3& corner : frame.door) throat.push_back({corner.x, y, corner.z});
    corners.push_back(throat);
    for (double z : frame.gridZ) {
        std::vector<DVec3> row;
        for (double x : frame.columns) row.push_back({x, y, z});
        corners.push_back(row);
    }
    return corners;
}

}  // namespace

LevelBrush buildWing(const HallPlan& hall, const WingPlan& wing) {
    LevelBrush brush;
    brush.name = wing.name;
    brush.location = wing.location;
    const WingFrame frame = frameOf(hall, wing);
    addHorizontalGrid(brush.faces, corridorGrid(frame, hall.floorY), true, {wing.floor});
    addHorizontalGrid(brush.faces, corridorGrid(frame, hall.doorTop), false, {wing.ceiling});

    // Walls: out along the first side, across the end, back along the other side.
    const DVec3 first = frame.door.front(), last = frame.door.back();
    WallRun walls;
    walls.points.push_back(first);
    for (double z : frame.gridZ) walls.points.push_back({first.x, 0, z});
    for (size_t c = 1; c < frame.columns.size(); ++c) walls.points.push_back({frame.columns[c], 0, frame.endZ});
    for (size_t r = frame.gridZ.size() - 1; r-- > 0;) walls.points.push_back({last.x, 0, frame.gridZ[r]});
    walls.points.push_back(last);
    walls.rows = frame.rows;
    walls.baseY = hall.floorY;
    walls.startS = hallWallS(hall, doorCentreIndex(hall, wing) + hall.doorSegments / 2);
    const size_t endWallStart = frame.gridZ.size();  // segments before the end wall
    auto isOpening = [&](size_t segment, size_t row) {
        const long column = long(segment) - long(endWallStart);
        return column >= wing.openingFirstColumn && column < wing.openingLastColumn &&
               long(row) >= wing.openingFirstRow && long(row) < wing.openingLastRow;
    };
    addWallRun(brush.faces, walls, {wing.wall}, isOpening);

    // The niche: its walls continue the end wall's pattern from the opening's first side.
    double openingS = walls.startS;
    for (size_t i = 0; i < endWallStart + size_t(wing.openingFirstColumn); ++i)
        openingS += length(walls.points[i + 1] - walls.points[i]);
    const size_t c0 = size_t(wing.openingFirstColumn), c1 = size_t(wing.openingLastColumn);
    const double bottom = frame.rows[size_t(wing.openingFirstRow)], top = frame.rows[size_t(wing.openingLastRow)];
    auto nicheGrid = [&](double y) {
        std::vector<std::vector<DVec3>> corners(2);
        for (size_t c = c0; c <= c1; ++c) {
            corners[0].push_back({frame.columns[c], y, frame.endZ});
            corners[1].push_back({frame.columns[c], y, frame.nicheZ});
        }
        return corners;
    };
    addHorizontalGrid(brush.faces, nicheGrid(bottom), true, {wing.niche});
    addHorizontalGrid(brush.faces, nicheGrid(top), false, {wing.niche});
    WallRun niche;
    niche.points.push_back({frame.columns[c0], 0, frame.endZ});
    for (size_t c = c0; c <= c1; ++c) niche.points.push_back({frame.columns[c], 0, frame.nicheZ});
    niche.points.push_back({frame.columns[c1], 0, frame.endZ});
    niche.rows.assign(frame.rows.begin() + wing.openingFirstRow, frame.rows.begin() + wing.openingLastRow + 1);
    niche.startS = openingS;
    niche.baseY = hall.floorY;
    addWallRun(brush.faces, niche, {wing.niche});

    if (wing.portal) {
        // A sheet the reader drops: an editor's zone portal across the corridor.
        const double z = frame.gridZ.front();
        const PolygonLoop sheet{{first.x, hall.floorY, z}, {last.x, hall.floorY, z}, {last.x, hall.doorTop, z},
                                {first.x, hall.doorTop, z}};
        const DVec3 towardsHall{0, 0, -wing.direction};
        brush.faces.push_back(makeFace(sheet, towardsHall,
                                       {wing.wall, LevelFlagInvisible, FaceRole::Hidden},
                                       wallFrame(sheet[0], normalized(cross(towardsHall, WorldUp)), 0, wing.wall,
                                                 hall.floorY)));
    }
    return brush;
}

LevelBrush buildScreen(const HallPlan& hall, const WingPlan& wing) {
    const WingFrame frame = frameOf(hall, wing);
    const double x0 = frame.columns[size_t(wing.openingFirstColumn)];
    const double x1 = frame.columns[size_t(wing.openingLastColumn)];
    const double y0 = frame.rows[size_t(wing.openingFirstRow)], y1 = frame.rows[size_t(wing.openingLastRow)];
    const DVec3 front{0, 0, -wing.direction};  // towards the corridor
    const DVec3 along = normalized(cross(front, WorldUp));
    auto sheet = [&](double xa, double xb, double ya, double yb, double z) {
        return PolygonLoop{{xa, ya, z}, {xb, ya, z}, {xb, yb, z}, {xa, yb, z}};
    };
    LevelBrush brush;
    if (wing.screen == WingScreen::Pane) {
        brush.name = "Pane";
        const FaceStyle glass{surface::Lamp, LevelFlagTranslucent, FaceRole::Decoration};
        brush.faces.push_back(makeFace(sheet(x0, x1, y0, y1, frame.endZ), front, glass,
                                       wallFrame({x0, 0, frame.endZ}, along, 0, glass.material, hall.floorY)));
        return brush;
    }
    // Grille: upright bars in the opening's plane, cross bars just inside the niche.
    brush.name = "Grille";
    const FaceStyle bars{surface::Metal, LevelFlagTwoSided, FaceRole::Decoration};
    constexpr int uprights = 5, crossBars = 2;
    constexpr double barHalf = 4, crossBarSetBack = 6;
    for (int k = 1; k <= uprights; ++k) {
        const double x = snapToGrid(x0 + (x1 - x0) * k / (uprights + 1));
        brush.faces.push_back(makeFace(sheet(x - barHalf, x + barHalf, y0, y1, frame.endZ), front, bars,
                                       wallFrame({x0, 0, frame.endZ}, along, 0, bars.material, hall.floorY)));
    }
    const double z = frame.endZ + wing.direction * crossBarSetBack;
    for (int k = 1; k <= crossBars; ++k) {
        const double y = snapToGrid(y0 + (y1 - y0) * k / (crossBars + 1));
        brush.faces.push_back(makeFace(sheet(x0, x1, y - barHalf, y + barHalf, z), front, bars,
                                       wallFrame({x0, 0, z}, along, 0, bars.material, hall.floorY)));
    }
    return brush;
}
