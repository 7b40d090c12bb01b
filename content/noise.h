#pragma once
// Deterministic randomness and the few transcendental functions the content recipes need.
// Everything is built from integer hashing and basic IEEE arithmetic (+, -, *, /, sqrt, floor),
// never from libm's sin/exp/pow, whose last bits differ between C libraries: the generated
// files must be byte-identical on every machine.

#include <cstdint>

namespace noise {

// A small fixed-seed generator (SplitMix64): the same sequence for the same seed everywhere.
class Prng {
public:
    explicit Prng(uint64_t seed) : state_(seed) {}
    uint32_t next();
    // Uniform in [0, 1).
    double unit();
    // Uniform in [-1, 1).
    double signedUnit() { return unit() * 2.0 - 1.0; }

private:
    uint64_t state_;
};

// A well-mixed 32-bit hash of a lattice point and a seed.
uint32_t hash(int32_t x, int32_t y, uint32_t seed);
// The same hash mapped to [0, 1).
double hashUnit(int32_t x, int32_t y, uint32_t seed);

// Value noise in about [-1, 1] that tiles: u and v run over [0, 1) across the texture,
// cellsX and cellsY lattice cells span it, so the pattern wraps at the texture's edges.
double tilingNoise(double u, double v, int cellsX, int cellsY, uint32_t seed);
// Octaves of tilingNoise, each twice the cell count and half the amplitude of the one before;
// normalised to about [-1, 1].
double tilingFractal(double u, double v, int cellsX, int cellsY, int octaves, uint32_t seed);

// Periodic jittered-grid Voronoi cells over the same [0, 1) square.
struct CellSample {
    uint32_t cellId;      // hash of the nearest feature point's cell: stable per cell
    double edgeDistance;  // distance to the nearest cell border, in units of u
    double centreU;       // the nearest feature point (unwrapped, may lie outside [0, 1))
    double centreV;
};
CellSample tilingCells(double u, double v, int cells, double jitter, uint32_t seed);

// Scattered round spots (pits, specks) on a periodic grid: each cell holds one spot with the
// given probability, of a random radius up to maxRadius (in cells). Returns 1 at a spot's
// centre, falling smoothly to 0 at its rim, and 0 between spots.
double tilingSpots(double u, double v, int cells, double probability, double maxRadius, uint32_t seed);

// sin(2 pi t) and cos(2 pi t), accurate to about 1e-9, from a polynomial.
double sineTurns(double t);
double cosineTurns(double t);
// The angle of (x, y) in turns, in [0, 1); 0 along +x, a quarter turn along +y.
double angleTurns(double y, double x);

}  // namespace noise
