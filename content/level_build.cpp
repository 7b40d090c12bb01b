/*
 * Assembles the level brush by brush from one plan: sketch cube, hall, wings, screens, pillars,
 * lamps. All wings come before the first screen, so brush order follows these calls.
 */
#include "content/level_build.h"

#include "content/level_parts.h"

LevelModel buildLevel(const LevelPlan& plan) {
    LevelModel level;
    level.brushes.push_back(buildDraftCube(plan.draftCubeHalf));
    level.brushes.push_back(buildHall(plan.hall, plan.wings));
    for (const WingPlan& wing : plan.wings) level.brushes.push_back(buildWing(plan.hall, wing));
    for (const WingPlan& wing : plan.wings) level.brushes.push_back(buildScreen(plan.hall, wing));
    level.brushes.push_back(buildPillars(plan.hall, plan.pillars));
    level.brushes.push_back(buildFixtures(plan));
    return level;
}
