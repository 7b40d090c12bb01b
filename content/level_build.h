#pragma once
// Turns a level plan into brushes of faces, ready for the writer and the checks.

#include "content/level_model.h"
#include "content/level_plan.h"

LevelModel buildLevel(const LevelPlan& plan);
