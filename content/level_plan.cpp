#include "content/level_plan.h"

#include <cmath>
#include <numbers>

double HallPlan::wallRadius() const { return segmentWidth / (2 * std::sin(std::numbers::pi / wallSegments)); }

LevelPlan defaultLevelPlan() {
    LevelPlan plan;
    HallPlan& hall = plan.hall;
    // Rows of about 110 units below the door top, two above it up to the ceiling.
    hall.wallRows = {-100, 10, 120, 230, 340, 450, 545, 640};
    hall.rings = {
        {0.125, 16, surface::Fieldstone}, {0.25, 16, surface::Fieldstone}, {0.375, 32, surface::Fieldstone},
        {0.5, 32, surface::Fieldstone},   {0.625, 32, surface::Brick},     {0.75, 64, surface::Brick},
        {0.875, 64, surface::Brick},      {1.0, 64, surface::Brick},
    };

    WingPlan north;
    north.name = "NorthWing";
    north.direction = 1;
    north.screen = WingScreen::Pane;
    north.location = {0, 0, 1536};  // six wall-texture repeats along z
    WingPlan south;
    south.name = "SouthWing";
    south.direction = -1;
    south.screen = WingScreen::Grille;
    south.portal = true;
    plan.wings = {north, south};

    // Between the low lamps at 0, 90, 180 and 270 degrees. Octagons 256 round (the shaft)
    // and 384 round (plinth and capital): whole metal widths, so patterns close without a seam.
    plan.pillars.anglesDegrees = {45, 135, 225, 315};
    plan.pillars.profile = {{57.9375, -100}, {57.9375, -60}, {38.625, -60},
                            {38.625, 580},   {57.9375, 580}, {57.9375, 640}};

    for (int light = 1; light <= 20; ++light) plan.fixtures.push_back({light, FixtureKind::Pendant});
    for (int wing = 0; wing < 2; ++wing) {
        const int first = 21 + 5 * wing;
        plan.fixtures.push_back({first, FixtureKind::Yoke});
        for (int i = 1; i <= 4; ++i) plan.fixtures.push_back({first + i, FixtureKind::CeilingMount});
    }
    return plan;
}

Bounds designedBounds(const LevelPlan& plan) {
    const double radius = plan.hall.wallRadius();
    double reach = radius;
    for (const WingPlan& wing : plan.wings) reach = std::fmax(reach, wing.endZ + wing.nicheDepth);
    return {{-radius, plan.hall.floorY, -reach}, {radius, plan.hall.ceilingY, reach}};
}
