#pragma once
// The demo level's plan as data: a round hall with two wings, pillars, and a lamp fixture
// for every light that hangs or stands somewhere (content/light_layout.h). Change the level
// here; content/level_build.cpp turns the plan into brushes.
//
// World coordinates, Y up. The hall is centred on the origin; its doors face +z and -z.

#include <string>
#include <vector>

#include "content/level_faces.h"
#include "content/level_model.h"

struct FloorRing {
    double radiusFraction;     // of the wall radius; the last ring is the wall itself (1)
    int corners;               // a multiple of 8, equal to or twice the ring inside it
    SurfaceMaterial material;  // of the cells between this ring and the one inside it
};

struct HallPlan {
    int wallSegments = 64;
    double segmentWidth = 84;  // 64 * 84 texels: the wall pattern closes round without a seam
    double floorY = -100;
    double ceilingY = 640;
    std::vector<double> wallRows;  // cell boundaries from floor to ceiling; holds doorTop
    std::vector<FloorRing> rings;  // from the centre outwards; the first one is a single cell
    int doorSegments = 6;          // width of each door in wall segments, centred on the axis
    double doorTop = 450;          // also the wings' ceiling
    SurfaceMaterial wall = surface::Fieldstone;
    SurfaceMaterial ceiling = surface::Wood;

    double wallRadius() const;  // of the wall's corners
};

enum class WingScreen { Pane, Grille };

struct WingPlan {
    std::string name;
    double direction = 1;       // +1: the wing along +z, -1: along -z
    double throatEnd = 896;     // |z| where the straight part of the corridor begins
    double endZ = 2000;         // |z| of the end wall
    int gridRows = 9;           // floor and ceiling rows from throatEnd to endZ
    // End-wall cells [first, last) that open into a niche, by column and row.
    int openingFirstColumn = 2, openingLastColumn = 4;
    int openingFirstRow = 2, openingLastRow = 4;
    double nicheDepth = 128;
    WingScreen screen = WingScreen::Pane;
    // Written as the brush's offset, its polygons relative to it. The reader moves vertices
    // but not texture origins by it, so it must be whole texture repeats along every
    // texture axis of the wing: then both readings give the same picture.
    DVec3 location;
    bool portal = false;        // an invisible sheet across the corridor at throatEnd
    SurfaceMaterial floor = surface::Brick;
    SurfaceMaterial wall = surface::Wood;
    SurfaceMaterial ceiling = surface::Wood;
    SurfaceMaterial niche = surface::Fieldstone;
};

struct PillarPlan {
    double ringRadius = 630;
    std::vector<double> anglesDegrees;
    std::vector<ProfileStep> profile;  // plinth, shaft and capital, bottom to top
};

enum class FixtureKind {
    Pendant,       // a lamp housing above the light, on a rod from the hall ceiling
    CeilingMount,  // a housing fixed to the wing ceiling above the light
    Yoke,          // a wide housing above the light, hung on two rods that pass a lamp above it
};

struct FixturePlan {
    int light;  // index into lightLayout()
    FixtureKind kind;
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
