#pragma once
// A level file of either kind, read as its maker built it: an editor's map (world/editor_map.h)
// with its CSG, lights and start, or any other file, the demo's own levels among them, by the
// plain reader exactly as ever. UTF-16 text reads as UTF-8 does.

#include <string>
#include <utility>
#include <vector>

#include "world/editor_map.h"
#include "world/level_reader.h"
#include "world/level_text.h"

enum class LevelFormat { Plain, EditorMap };

struct LoadedLevel {
    LevelFormat format = LevelFormat::Plain;
    LevelTextEncoding encoding = LevelTextEncoding::Bytes;
    std::vector<Polygon> polygons;  // for an editor's map, map.polygonTexture is parallel to it
    LevelReadReport plainReport;    // the plain reader's, for a plain file
    EditorMap map;                  // for an editor's map: all but its polygons
    MapReadStatus mapStatus = MapReadStatus::Ok;
    // The actors of a file that gives no polygon, by class, to say what it holds instead.
    std::vector<std::pair<std::string, int>> actorClasses;
};

// Reads and parses the file. Not Ok when it cannot be read (or its UTF-16 text converts to
// more than MaxLevelFileBytes), or OutOfMemory when it does not fit in memory, at any step of
// the reading, the parsing or the CSG: nothing is kept then.
FileReadResult readLevelFile(const char* path, const MaterialTable& materials, LoadedLevel& level,
                             const MapReadOptions& options = {});

// The same from text already in memory: Ok, or OutOfMemory with nothing kept.
FileReadResult parseLevelText(const std::string& text, const MaterialTable& materials, LoadedLevel& level,
                              const MapReadOptions& options = {});

// What a file that gives no polygon holds: "actors Light 3, PlayerStart 1", or "no actor".
std::string describeActorClasses(const std::vector<std::pair<std::string, int>>& classes);

// What the tree built from the level's polygons draws its cuts from: an editor's map's own
// budget, which its CSG drew from first; null (the tree's own) for a plain level.
inline PolygonBudget* treeBudgetOf(LoadedLevel& level) { return level.map.budget.get(); }
