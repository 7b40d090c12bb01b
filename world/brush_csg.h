#pragma once
// Constructive solid geometry as the editors build their maps: the world starts solid or
// empty, and each brush in turn fills its inside (add) or empties it (subtract), so a point is
// what the last brush containing it made it. What is drawn are the parts of the brushes' faces
// between solid and empty space, each turned to face the empty side. Semi-solid and non-solid
// brushes change nothing: they come after all the others, and their faces stay where they look
// into empty space. A face on the face of a later brush gives way to it, so touching brushes
// leave one face where they meet, never two.
//
// Every brush is a closed surface whose faces' fronts look outwards; each gets a small solid
// BSP of its own, through which the faces of the others are cut. No recursion: every walk keeps
// its own stack.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/polygon_budget.h"
#include "world/vec3d.h"

enum class CsgRole {
    Add,       // fills its inside
    Subtract,  // empties its inside
    AddLast,   // semi-solid, non-solid or open: cuts nothing, keeps its faces in empty space
};

struct CsgFace {
    std::vector<Vec3d> vertices;  // convex, counter-clockwise seen from the front
    PlaneD plane;                 // front outside the brush
};

struct CsgBrush {
    CsgRole role = CsgRole::Add;
    std::vector<CsgFace> faces;
};

// A part of a face that is kept, wound to face the empty side.
struct CsgPiece {
    std::vector<Vec3d> vertices;
    int brush = -1, face = -1;  // indices into the input
    bool reversed = false;      // turned round: it faces into its brush
    bool whole = false;         // the face itself, uncut
};

// Thickness of a plane for the CSG's side tests, the editors' own.
inline constexpr double CsgPlaneEpsilon = 0.1;

struct CsgOptions {
    bool worldStartsSolid = true;
    // What the cuts draw from, two pieces a cut, so that the tree built from the pieces can go
    // on drawing from the same; null: a budget of its own, PolygonBudget::forLevel(faces).
    // Past it the map is too complex.
    PolygonBudget* budget = nullptr;
    // Side tests and brush look-ups the whole CSG may take; past it the map is too complex.
    uint64_t maxSteps = uint64_t(400) << 20;
};

struct CsgStats {
    size_t piecesMade = 0;
    uint64_t steps = 0;
};

enum class CsgResult { Ok, TooComplex };

// Brushes in the order the editor takes them (the file's); the AddLast ones after the others,
// whatever their place. Pieces come brush by brush, face by face. TooComplex leaves pieces empty.
CsgResult buildCsg(const std::vector<CsgBrush>& brushes, const CsgOptions& options, std::vector<CsgPiece>& pieces,
                   CsgStats* stats = nullptr);

// Newell's plane of a polygon: unit normal facing a viewer who sees the corners run
// counter-clockwise, through their centre. False when the polygon has no area.
bool planeOfPolygon(const std::vector<Vec3d>& vertices, PlaneD& plane);
