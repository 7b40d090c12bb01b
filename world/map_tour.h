#pragma once
// A tour for a map without a path of its own: a closed loop of camera keys that starts at the
// map's start and visits its lit places, each key in the map's empty space and every stretch
// between keys clear of walls for the camera's sphere, on the very curve the demo flies
// (base/loop_curve.h), checked against the map's tree.
//
// The map's empty space is found from the start by a flood over a lattice of points: a point
// joins when the stretch to it from a neighbour crosses no wall and keeps the sphere's
// distance from every one. Each light chosen (the brightest, spread apart) is visited at the
// nearest such point that sees it; the route between them goes through the lattice, shortened
// where a straight stretch is clear, and keys are added where the curve would cut a corner.

#include <cstddef>
#include <vector>

#include "world/bsp_tree.h"
#include "world/light.h"
#include "world/map_lights.h"

// One key of the camera path, in its terms: position, then pitch, yaw and roll in degrees
// (yaw 0 looks along +z, pitch positive looks down), as the demo's path file stores it.
struct TourKey {
    float x = 0, y = 0, z = 0;
    float pitch = 0, yaw = 0, roll = 0;
};

struct MapTourOptions {
    float cameraRadius = 50;  // the demo's camera sphere
    float margin = 8;         // kept beyond the sphere on the lattice and its stretches
    float spacing = 128;      // between lattice points: room for the sphere in a corridor
    size_t maxLatticePoints = 20000;  // the flood's bound: the space nearest the start first
    int maxLitPlaces = 16;
    int maxKeys = 160;
};

struct MapTour {
    std::vector<TourKey> keys;
    int litPlaces = 0;         // lights the tour visits

    int lightsUnreached = 0;   // chosen to visit, but seen from no point the flood reached
    bool startMoved = false;   // the start was in a wall or in solid space: the tour starts nearby
    // The curve through the whole route could not be kept clear within the key bound: the tour
    // goes back and forth between the start and the farthest key a straight stretch reaches.
    bool backAndForth = false;
    size_t latticePoints = 0;
    bool outOfMemory = false;  // the flood or the route did not fit in memory: no keys
};

MapTour makeMapTour(const BspTree& tree, const MapStart& start, const std::vector<Light>& lights,
                    const MapTourOptions& options = {});

// The camera's position at t (in keys) on the loop of keys, as the demo samples its path.
Vec3 tourPosition(const std::vector<TourKey>& keys, float t);

// Whether p lies in the map's empty space: of rays from p in 14 directions (the axes and the
// diagonals) as long as reach, none meets the back of a one-sided solid polygon first.
bool inOpenSpace(const BspTree& tree, const Vec3& p, float reach);
