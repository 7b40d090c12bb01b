#pragma once
// The demo level's plan as data: a round hall with alcoves round its lamps and two wings,
// pillars, and a lamp fixture for every light that hangs or stands somewhere
// (content/light_layout.h). The lights are fixed and reach only a few hundred units, so the
// rooms are drawn tight round them: every wall, floor and ceiling that the tour shows lies
// where some light reaches it. Change the level here; content/level_build.cpp turns the plan
// into brushes.
//
// World coordinates, Y up. The hall is centred on the origin; its doors face +z and -z.

#include <string>
#include <vector>

#include "content/level_faces.h"
#include "content/level_model.h"

struct FloorRing {
    double radiusFraction;     // of the wall radius; the last ring is the wall itself (1)
    int corners;               // a multiple of 8, equal to or twice the ring inside it
    SurfaceMaterial material;  // of the floor cells between this ring and the one inside it
    double floorY, ceilingY;   // of those cells; the last ring's are the wall's ends
};

// A box-shaped recess behind an opening in the hall wall, centred on a wall corner: its sides
// run straight out, parallel to the radius through that corner, to a flat back wall.
struct HallAlcove {
    int centreCorner;     // wall corner index (counter-clockwise from +x) at its middle
    int segments;         // width in wall segments, even
    double bottom, top;   // sill and lintel, both wall rows
    double backDistance;  // of the back wall from the axis, along the alcove's radius
    SurfaceMaterial walls, back, floor, ceiling;
};

struct HallPlan {
    int wallSegments = 64;
    double segmentWidth = 60;  // 64 * 60 texels: the wall pattern closes round without a seam
    double floorY = -100;
    double ceilingY = 560;
    std::vector<double> wallRows;  // cell boundaries from floor to ceiling; holds doorTop and
                                   // every alcove's sill and lintel
    // From the centre outwards; the first one is a single cell. Where two rings' floors or
    // ceilings differ in height, a step stands on the inner ring's corners; its segments must
    // be stepSegment long, so that the pattern closes round it.
    std::vector<FloorRing> rings;
    double stepSegment = 64;
    SurfaceMaterial step = surface::Wood;
    int doorSegments = 12;         // width of each door in wall segments, centred on the axis
    double doorBottom = 10;        // the threshold, a wall row: also the antechambers' floor
    double doorTop = 450;          // also the wings' ceiling
    std::vector<HallAlcove> alcoves;
    SurfaceMaterial wall = surface::Fieldstone;
    SurfaceMaterial ceiling = surface::Wood;

    double wallRadius() const;  // of the wall's corners
    // The radius fraction of a ring of `corners` corners whose segments are stepSegment long.
    double stepRingFraction(int corners) const;
};

enum class WingScreen { Pane, Grille };

// A wing: an antechamber as wide as the hall's door, then a corridor narrower than it, to an
// end wall with a niche behind an opening.
struct WingPlan {
    std::string name;
    double direction = 1;        // +1: the wing along +z, -1: along -z
    double corridorStart = 780;  // |z| of the wall across the antechamber's far end
    int corridorSegments = 6;    // the corridor's width in the door's wall segments
    double endZ = 1870;          // |z| of the end wall
    int gridRows = 9;            // the corridor's floor and ceiling rows
    // End-wall cells [first, last) that open into a niche, by corridor column and row.
    int openingFirstColumn = 2, openingLastColumn = 4;
    int openingFirstRow = 3, openingLastRow = 5;
    double nicheDepth = 100;
    WingScreen screen = WingScreen::Pane;
    // Written as the brush's offset, its polygons relative to it. The reader moves vertices
    // but not texture origins by it, so it must be whole texture repeats along every
    // texture axis of the wing: then both readings give the same picture.
    DVec3 location;
    bool portal = false;  // an invisible sheet across the corridor's start
    SurfaceMaterial floor = surface::Brick;
    SurfaceMaterial wall = surface::Wood;
    SurfaceMaterial ceiling = surface::Wood;
    SurfaceMaterial niche = surface::Fieldstone;
};

struct PillarPlan {
    double ringRadius = 480;
    std::vector<double> anglesDegrees;
    std::vector<ProfileStep> profile;  // plinth, shaft and capital, bottom to top
};

enum class FixtureKind {
    Pendant,       // a lamp housing above the light, on a rod from the ceiling
    CeilingMount,  // a housing fixed to the ceiling above the light
    Yoke,          // a wide housing above the light, hung on two rods that pass a lamp above it
};

struct FixturePlan {
    int light;  // index into lightLayout()
    FixtureKind kind;
    double ceilingY;  // of the ceiling the fixture hangs from
};

// Sizes chosen so that every box's girth is whole texture widths (lamp 64, metal 128):
// patterns then close round a box without a seam.
struct LampSizes {
    double gapAboveLight = 30;  // the housing's underside above the light's centre
    double housingHalf = 24;
    double housingHeight = 48;
    double rodHalf = 16;
    double yokeHalfWidth = 64;  // along x
    double yokeHalfDepth = 32;  // along z
    double yokeHeight = 40;
    double yokeRodOffset = 48;  // rods at x = light +- this, clear of the lamp above
};

struct LevelPlan {
    HallPlan hall;
    std::vector<WingPlan> wings;
    PillarPlan pillars;
    std::vector<FixturePlan> fixtures;
    LampSizes lamps;
    double draftCubeHalf = 128;  // a leftover sketch brush at the origin, in a group
};

LevelPlan defaultLevelPlan();

// The box the level's faces fill, as the plan intends it (faces as read).
struct Bounds {
    DVec3 min, max;
};
Bounds designedBounds(const LevelPlan& plan);
