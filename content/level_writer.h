#pragma once
// Writes a level model as T3D text, the way an editor exports a map: one brush actor per
// brush, its properties before the brush, then the polygon list. The file is Z-up: a world
// point (x, y, z) is written as (x, -z, y), and each polygon's corners in reverse order, so
// that the reader's axis swap and reversal give back the world polygon.

#include <string>

#include "content/level_model.h"

std::string writeLevelText(const LevelModel& level);
