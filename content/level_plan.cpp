#include "content/level_plan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/level_parts.h"

double HallPlan::wallRadius() const { return segmentWidth / (2 * std::sin(std::numbers::pi / wallSegments)); }

double HallPlan::stepRingFraction(int corners) const {
    return stepSegment / (2 * std::sin(std::numbers::pi / corners)) / wallRadius();
}

LevelPlan defaultLevelPlan() {
    LevelPlan plan;
    HallPlan& hall = plan.hall;
    // The hall's wall stands 611 from the axis, inside the two outer rings of lights; each of
    // those lights sits in an alcove (or a door's antechamber) of its own, whose walls stand
    // about a hundred units from it. Rows: the hearths' sill and lintel (10, 230), the
    // lanterns' (170, 380), the door top, the ceiling a hundred above the inner ring.
    hall.wallRows = {-100, 10, 170, 230, 380, 450, 560};
    // The middle of the floor is sunk and the middle of the ceiling hangs low, both within
    // reach of the wandering light, which can light little beyond them; the hanging part's
    // rim faces the inner ring of lights.
    const double pit = hall.stepRingFraction(32);
    const double sunk = -180, low = 450;
    hall.rings = {
        {0.125, 16, surface::Fieldstone, sunk, low},   {0.25, 16, surface::Fieldstone, sunk, low},
        {0.375, 32, surface::Wood, sunk, low},         {pit, 32, surface::Wood, sunk, low},
        {0.65, 32, surface::Wood, -100, 560},          {0.767, 64, surface::Wood, -100, 560},
        {0.883, 64, surface::Wood, -100, 560},         {1.0, 64, surface::Wood, -100, 560},
    };
    // Lanterns round the outer ring's lights at 22.5, 157.5, 202.5 and 337.5 degrees (the
    // other four stand in the doors' antechambers), hearths round the low lights at 0 and
    // 180 degrees (the other two stand in the doors).
    for (int corner : {4, 28, 36, 60})
        hall.alcoves.push_back({corner, 4, 170, 380, 760, surface::Wood, surface::Fieldstone, surface::Wood,
                                surface::Wood});
    for (int corner : {0, 32})
        hall.alcoves.push_back({corner, 2, 10, 230, 730, surface::Wood, surface::Brick, surface::Brick,
                                surface::Wood});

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

    // Between the lanterns and the doors, clear of the wandering light's square. Octagons
    // 256 round (the shaft) and 384 round (plinth and capital): whole metal widths, so
    // patterns close without a seam.
    plan.pillars.anglesDegrees = {45, 135, 225, 315};
    plan.pillars.profile = {{57.9375, -100}, {57.9375, -60}, {38.625, -60},
                            {38.625, 520},   {57.9375, 520}, {57.9375, 560}};

    for (int light = 1; light <= 8; ++light) plan.fixtures.push_back({light, FixtureKind::Pendant, hall.ceilingY});
    for (int light : {9, 12, 13, 16}) plan.fixtures.push_back({light, FixtureKind::CeilingMount, 380});
    for (int light : {10, 11, 14, 15, 18, 20}) plan.fixtures.push_back({light, FixtureKind::Pendant, hall.doorTop});
    for (int light : {17, 19}) plan.fixtures.push_back({light, FixtureKind::CeilingMount, 230});
    for (int wing = 0; wing < 2; ++wing) {
        const int first = 21 + 5 * wing;
        plan.fixtures.push_back({first, FixtureKind::Yoke, hall.doorTop});
        for (int i = 1; i <= 4; ++i) plan.fixtures.push_back({first + i, FixtureKind::CeilingMount, hall.doorTop});
    }
    return plan;
}

Bounds designedBounds(const LevelPlan& plan) {
    const double radius = plan.hall.wallRadius();
    Bounds bounds{{-radius, plan.hall.floorY, -radius}, {radius, plan.hall.ceilingY, radius}};
    for (const FloorRing& ring : plan.hall.rings) {
        bounds.min.y = std::min(bounds.min.y, ring.floorY);
        bounds.max.y = std::max(bounds.max.y, ring.ceilingY);
    }
    for (const WingPlan& wing : plan.wings) {
        const double reach = wing.direction * (wing.endZ + wing.nicheDepth);
        bounds.min.z = std::min(bounds.min.z, reach);
        bounds.max.z = std::max(bounds.max.z, reach);
    }
    for (const HallAlcove& alcove : plan.hall.alcoves)
        for (const DVec3& p : alcoveCorners(plan.hall, alcove).back) {
            bounds.min = {std::min(bounds.min.x, p.x), bounds.min.y, std::min(bounds.min.z, p.z)};
            bounds.max = {std::max(bounds.max.x, p.x), bounds.max.y, std::max(bounds.max.z, p.z)};
        }
    return bounds;
}
