#pragma once
// The builders of the level's parts, called in file order by buildLevel.

#include <vector>

#include "content/level_model.h"
#include "content/level_plan.h"

// The hall's corners on one ring, counter-clockwise from +x, mirror-symmetric about both
// axes to the last bit. Index i lies at the angle i * 360 / corners degrees.
std::vector<DVec3> ringCorners(double radius, int corners);
// Ring index of the wall corner at the centre of a wing's door.
int doorCentreIndex(const HallPlan& hall, const WingPlan& wing);
// Texel s of the hall wall's pattern at a wall corner.
double hallWallS(const HallPlan& hall, int index);

// An alcove's corners in plan (y 0): front are the wall corners of its opening, back the same
// moved straight out onto the back wall, both by increasing corner index.
struct AlcoveCorners {
    std::vector<int> indices;  // the front corners' wall corner indices
    std::vector<DVec3> front, back;
};
AlcoveCorners alcoveCorners(const HallPlan& hall, const HallAlcove& alcove);

LevelBrush buildHall(const HallPlan& hall, const std::vector<WingPlan>& wings);
LevelBrush buildWing(const HallPlan& hall, const WingPlan& wing);
LevelBrush buildScreen(const HallPlan& hall, const WingPlan& wing);
LevelBrush buildPillars(const HallPlan& hall, const PillarPlan& pillars);
LevelBrush buildFixtures(const LevelPlan& plan);
LevelBrush buildDraftCube(double half);
