#pragma once
// An editor's map read as its editor builds it: each brush placed by its transform, the solid
// brushes combined in file order (world/brush_csg.h), the semi-solid and non-solid ones after
// them, movers drawn where they stand outside the CSG, and the map's own lights and start.
// A `Begin Map` world starts solid; a `Begin Level` world starts empty unless its first brush
// with polygons subtracts. Everything is in world space (Y up), ready for the tree.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "world/brush_csg.h"
#include "world/editor_map_parser.h"
#include "world/light.h"
#include "world/map_lights.h"
#include "world/material_table.h"
#include "world/polygon.h"
#include "world/polygon_budget.h"

// A texture name the map uses, by its last dotted part (Office.wall1_Mat is wall1_Mat), in
// the case it is first written in.
struct MapTexture {
    std::string name;
    int polygons = 0;              // polygons drawn with it, after CSG
    bool inMaterialTable = false;  // a row of that name (ignoring case) exists
};

// Polygons counted by what became of them, for people to read.
struct MapPolygonCounts {
    // Every polygon of every brush-carrying actor. With those outside any actor, they are
    // those left out before the CSG, those that went into it and the movers'.
    int inBrushes = 0;
    // Left out before the CSG:
    int builderBrush = 0;    // the editor's builder brush (CSG_Active)
    int otherActors = 0;     // volumes and other brush actors that are not geometry
    int editorOnlyCsg = 0;   // intersect and deintersect brushes, which only shape the builder
    int invisibleNonSolid = 0;  // invisible and non-solid: zone portals and the like
    int fewerThanThreeCorners = 0;
    int tooManyCorners = 0;  // more than MaxPolygonCorners
    int degenerate = 0;      // no area, a value that is not a number, or a flattened brush
    int outsideActors = 0;   // polygon blocks outside any actor
    int beyondLimits = 0;    // of brushes past MaxMapBrushes or with more than MaxBrushPolygons
    // What the CSG made of the rest:
    int intoCsg = 0;
    int keptWhole = 0;
    int keptInPart = 0;
    int removedByCsg = 0;  // inside solid or inside empty space, or under a later brush's face
    int movers = 0;        // drawn where they stand, outside the CSG
    int slivers = 0;       // pieces of cuts too thin to be a polygon
    // The result:
    int drawn = 0;
    int collisionOnly = 0;  // invisible faces: in the tree, not drawn (PolyInvisible)

    int skippedBeforeCsg() const {
        return builderBrush + otherActors + editorOnlyCsg + invisibleNonSolid + fewerThanThreeCorners +
               tooManyCorners + degenerate + outsideActors + beyondLimits;
    }
};

struct MapBrushCounts {
    int add = 0, subtract = 0;
    int semiSolid = 0, nonSolid = 0;
    int open = 0;  // not a closed surface (a sheet) or inside out: kept as a non-solid one
    int builder = 0, movers = 0, editorOnly = 0;
    std::vector<std::pair<std::string, int>> otherActors;  // brush-carrying actors left out, by class
};

struct MapLightCounts {
    int lights = 0;
    int typeNone = 0, dark = 0, directional = 0;
};

enum class MapReadStatus {
    Ok,
    TooComplex,   // past the CSG's piece or step budget: nothing is built
    OutOfMemory,  // an allocation failed: nothing is kept
};

struct EditorMap {
    MapDialect dialect = MapDialect::BeginMap;
    bool worldStartsSolid = true;
    std::vector<Polygon> polygons;
    std::vector<int> polygonTexture;  // for each polygon, its index in textures; -1 without a texture
    std::vector<MapTexture> textures;
    std::vector<Light> lights;
    std::vector<MapZoneAmbient> zoneAmbients;  // the zones that set an ambient light, in file order
    MapStart start;
    MapPolygonCounts polygonCounts;
    MapBrushCounts brushCounts;
    MapLightCounts lightCounts;
    size_t csgPiecesMade = 0;
    std::vector<std::pair<std::string, int>> actorClasses;  // every actor, by class, in order of first use
    // What the CSG's cuts drew from, for the tree's to draw from after them (BspBuildOptions::
    // budget): one budget for the whole map, made for the polygons that went into the CSG
    // and the movers'. Null when nothing was read.
    std::unique_ptr<PolygonBudget> budget;

    int missingTextures() const;
};

struct MapReadOptions {
    // Pieces the CSG's cuts and then the tree's may make together; 0: the map's budget,
    // PolygonBudget::forLevel of its polygons (the larger of 64 a polygon and a million).
    uint64_t maxPieces = 0;
    uint64_t maxCsgSteps = CsgOptions{}.maxSteps;
};

// How far from the origin, along any axis, a map's corners, lights and starts may lie: far
// beyond any editor's world (theirs end at a few hundred thousand units), near enough for a
// float to keep a tenth of a unit. What lies beyond is left out: corners as degenerate
// polygons, lights and starts as if they were not there.
inline constexpr double MapReach = 1 << 20;

// Most brush-carrying actors read, and most polygons one of them may have: the others are
// left out (MapPolygonCounts::beyondLimits).
inline constexpr size_t MaxMapBrushes = 65536;
inline constexpr size_t MaxBrushPolygons = 4096;

// Reads the text of an editor's map (isEditorMap) into map. Textures match rows of materials
// by their last dotted part, ignoring case; a name no row has takes row 0's values, as in the
// plain reader.
MapReadStatus readEditorMap(std::string_view text, const MaterialTable& materials, EditorMap& map,
                            const MapReadOptions& options = {});
