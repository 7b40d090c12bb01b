#pragma once
// Which zone's ambient light each surface of an editor's map takes. The zones are not worked
// out from the map's portals: a surface takes the zone of the nearest zone actor it sees (from
// just in front of its middle, past nothing that is drawn), else the LevelInfo's, the zone of
// the space no ZoneInfo claims; none when neither sets one. Most MaxAmbientZones zones are
// looked at, the editors' own bound on a level's zones.

#include <cstddef>
#include <string>
#include <vector>

#include "world/bsp_tree.h"
#include "world/map_lights.h"

inline constexpr size_t MaxAmbientZones = 64;

// For each of tree.polygons(), its ambient colour ((0, 0, 0): none). Empty when no zone sets one,
// or when the list does not fit in memory.
std::vector<Vec3> polygonAmbients(const BspTree& tree, const std::vector<MapZoneAmbient>& zones);

// "the map's zones set an ambient light: LevelInfo 0.06 0.06 0.06, ZoneInfo 0.08 0.08 0.08".
std::string describeZoneAmbients(const std::vector<MapZoneAmbient>& zones);
