// A wing: an antechamber as wide as the hall's door, then a straight corridor to an end wall
// with a niche behind an opening. Floor and ceiling grids take their columns from the door's
// wall corners, so the antechamber's cells meet the hall's cells and wall segments edge to
// edge, and the corridor's cells meet the antechamber's.

#include <cmath>

#include "content/level_parts.h"

namespace {

struct WingFrame {
    std::vector<DVec3> door;      // the door's wall corners, from the run's first jamb to its last
    std::vector<double> columns;  // x of those corners
    size_t corridorFirst = 0, corridorLast = 0;  // the corridor's first and last column
    double corridorZ = 0;         // z of the wall across the antechamber's far end
    std::vector<double> gridZ;    // z of the corridor's grid rows, from its start to the end wall
    std::vector<double> rows;     // wall cell boundaries, floor to door top
    double endZ = 0, nicheZ = 0;

    double corridorColumn(int c) const { return columns[corridorFirst + size_t(c)]; }
};

WingFrame frameOf(const HallPlan& hall, const WingPlan& wing) {
    WingFrame frame;
    const std::vector<DVec3> ring = ringCorners(hall.wallRadius(), hall.wallSegments);
    const int centre = doorCentreIndex(hall, wing), half = hall.doorSegments / 2;
    // The hall's wall walk meets the door at its higher corner index, so the wing's wall
    // walk starts there to keep the fronts facing in.
    for (int i = centre + half; i >= centre - half; --i) frame.door.push_back(ring[size_t(i)]);
    for (const DVec3& corner : frame.door) frame.columns.push_back(corner.x);
    frame.corridorFirst = size_t(half - wing.corridorSegments / 2);
    frame.corridorLast = size_t(half + wing.corridorSegments / 2);
    frame.corridorZ = wing.direction * wing.corridorStart;
    for (int r = 0; r <= wing.gridRows; ++r)
        frame.gridZ.push_back(wing.direction *
                              snapToGrid(wing.corridorStart + (wing.endZ - wing.corridorStart) * r / wing.gridRows));
    for (double y : hall.wallRows)
        if (y <= hall.doorTop) frame.rows.push_back(y);
    frame.endZ = frame.gridZ.back();
    frame.nicheZ = wing.direction * (wing.endZ + wing.nicheDepth);
    return frame;
}

// The antechamber's cells: from the door's corners to the wall across its far end.
std::vector<std::vector<DVec3>> antechamberGrid(const WingFrame& frame, double y) {
    std::vector<std::vector<DVec3>> corners(2);
    for (const DVec3& corner : frame.door) corners[0].push_back({corner.x, y, corner.z});
    for (double x : frame.columns) corners[1].push_back({x, y, frame.corridorZ});
    return corners;
}

std::vector<std::vector<DVec3>> corridorGrid(const WingFrame& frame, double y) {
    std::vector<std::vector<DVec3>> corners;
    for (double z : frame.gridZ) {
        std::vector<DVec3> row;
        for (size_t c = frame.corridorFirst; c <= frame.corridorLast; ++c) row.push_back({frame.columns[c], y, z});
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
    // The antechamber's floor lies on the door's threshold; a step down into the corridor.
    addHorizontalGrid(brush.faces, antechamberGrid(frame, hall.doorBottom), true, {wing.floor});
    addHorizontalGrid(brush.faces, corridorGrid(frame, hall.floorY), true, {wing.floor});
    for (const auto& grid : {antechamberGrid(frame, hall.doorTop), corridorGrid(frame, hall.doorTop)})
        addHorizontalGrid(brush.faces, grid, false, {wing.ceiling});

    // Walls: out along the antechamber's first side, across its far end to the corridor, out
    // along the corridor, across the end, and back the same way on the other side. The
    // antechamber's walls stand on its floor, the corridor's on the floor below.
    const DVec3 first = frame.door.front(), last = frame.door.back();
    const double zA = frame.corridorZ;
    std::vector<double> antechamberRows;
    for (double y : frame.rows)
        if (y >= hall.doorBottom) antechamberRows.push_back(y);
    WallRun near;
    near.points.push_back(first);
    for (size_t c = 0; c <= frame.corridorFirst; ++c) near.points.push_back({frame.columns[c], 0, zA});
    near.rows = antechamberRows;
    near.baseY = hall.floorY;
    near.startS = hallWallS(hall, doorCentreIndex(hall, wing) + hall.doorSegments / 2);
    WallRun walls;
    walls.points.push_back(near.points.back());
    for (size_t r = 1; r < frame.gridZ.size(); ++r)
        walls.points.push_back({frame.columns[frame.corridorFirst], 0, frame.gridZ[r]});
    const size_t endWallStart = walls.points.size() - 1;  // the segment index where the end wall begins
    for (size_t c = frame.corridorFirst + 1; c <= frame.corridorLast; ++c)
        walls.points.push_back({frame.columns[c], 0, frame.endZ});
    for (size_t r = frame.gridZ.size() - 1; r-- > 0;)
        walls.points.push_back({frame.columns[frame.corridorLast], 0, frame.gridZ[r]});
    walls.rows = frame.rows;
    walls.baseY = hall.floorY;
    WallRun far = near;
    far.points.assign(1, walls.points.back());
    for (size_t c = frame.corridorLast + 1; c < frame.columns.size(); ++c)
        far.points.push_back({frame.columns[c], 0, zA});
    far.points.push_back(last);
    auto isOpening = [&](size_t segment, size_t row) {
        const long column = long(segment) - long(endWallStart);
        return column >= wing.openingFirstColumn && column < wing.openingLastColumn &&
               long(row) >= wing.openingFirstRow && long(row) < wing.openingLastRow;
    };
    walls.startS = addWallRun(brush.faces, near, {wing.wall});
    far.startS = addWallRun(brush.faces, walls, {wing.wall}, isOpening);
    addWallRun(brush.faces, far, {wing.wall});
    WallRun step;  // walked from the corridor's last column to its first, so it faces the corridor
    for (size_t c = frame.corridorLast + 1; c-- > frame.corridorFirst;)
        step.points.push_back({frame.columns[c], 0, zA});
    step.rows = {hall.floorY, hall.doorBottom};
    step.baseY = hall.floorY;
    addWallRun(brush.faces, step, {wing.floor});

    // The niche: its walls continue the end wall's pattern from the opening's first side.
    double openingS = walls.startS;
    for (size_t i = 0; i < endWallStart + size_t(wing.openingFirstColumn); ++i)
        openingS += length(walls.points[i + 1] - walls.points[i]);
    const int c0 = wing.openingFirstColumn, c1 = wing.openingLastColumn;
    const double bottom = frame.rows[size_t(wing.openingFirstRow)], top = frame.rows[size_t(wing.openingLastRow)];
    auto nicheGrid = [&](double y) {
        std::vector<std::vector<DVec3>> corners(2);
        for (int c = c0; c <= c1; ++c) {
            corners[0].push_back({frame.corridorColumn(c), y, frame.endZ});
            corners[1].push_back({frame.corridorColumn(c), y, frame.nicheZ});
        }
        return corners;
    };
    addHorizontalGrid(brush.faces, nicheGrid(bottom), true, {wing.niche});
    addHorizontalGrid(brush.faces, nicheGrid(top), false, {wing.niche});
    WallRun niche;
    niche.points.push_back({frame.corridorColumn(c0), 0, frame.endZ});
    for (int c = c0; c <= c1; ++c) niche.points.push_back({frame.corridorColumn(c), 0, frame.nicheZ});
    niche.points.push_back({frame.corridorColumn(c1), 0, frame.endZ});
    niche.rows.assign(frame.rows.begin() + wing.openingFirstRow, frame.rows.begin() + wing.openingLastRow + 1);
    niche.startS = openingS;
    niche.baseY = hall.floorY;
    addWallRun(brush.faces, niche, {wing.niche});

    if (wing.portal) {
        // A sheet the reader drops: an editor's zone portal across the corridor's start.
        const double x0 = frame.columns[frame.corridorFirst], x1 = frame.columns[frame.corridorLast];
        const PolygonLoop sheet{{x0, hall.floorY, zA}, {x1, hall.floorY, zA}, {x1, hall.doorTop, zA},
                                {x0, hall.doorTop, zA}};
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
    const double x0 = frame.corridorColumn(wing.openingFirstColumn);
    const double x1 = frame.corridorColumn(wing.openingLastColumn);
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
