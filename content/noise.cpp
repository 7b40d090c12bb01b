/*
 * Turns integer hashes into repeatable patterns, and works out sines and angles from short series.
 * The noise, cell and spot functions share one path: scale u and v to a lattice, wrap the lattice
 * indices to the period, hash them with the seed, then blend or measure between the results.
 * Indices are wrapped for hashing while positions stay unwrapped, so distances remain right across
 * the texture's border. These functions keep no state and can be evaluated in any order of texels;
 * Prng is the exception, as each draw moves its state and the order of draws shapes the result.
 */
#include "content/noise.h"

#include <cmath>

namespace noise {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The remainder in C++ takes the sign of the dividend, so -1 % 6 is -1 and needs the period added
// to become 5. The period must not be zero.
int wrap(int value, int period) {
    const int r = value % period;
    return r < 0 ? r + period : r;
}

// Quintic fade: smooth to the second derivative, so bumps made from the noise show no creases.
double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// sin(x) for |x| <= pi/2 by its Taylor series up to x^17.
double sineNearZero(double x) {
    const double x2 = x * x;
    // Horner's scheme from the highest term down; multiplying by -x2 at each step produces the
    // alternating signs. The final product with x restores the odd powers.
    double sum = 1.0 / 355687428096000.0;  // 1/17!
    sum = sum * -x2 + 1.0 / 1307674368000.0;
    sum = sum * -x2 + 1.0 / 6227020800.0;
    sum = sum * -x2 + 1.0 / 39916800.0;
    sum = sum * -x2 + 1.0 / 362880.0;
    sum = sum * -x2 + 1.0 / 5040.0;
    sum = sum * -x2 + 1.0 / 120.0;
    sum = sum * -x2 + 1.0 / 6.0;
    sum = sum * -x2 + 1.0;
    return sum * x;
}

// atan(a) for |a| <= tan(pi/8) by its series up to a^25.
double arcTangentNearZero(double a) {
    const double a2 = a * a;
    double sum = 0.0;
    // Starts at 1/25 for k = 12 and ends at 1 for k = 0, again with signs alternating through -a2.
    for (int k = 12; k >= 0; --k) sum = sum * -a2 + 1.0 / (2 * k + 1);
    return sum * a;
}

}  // namespace

uint32_t Prng::next() {
    // The step is odd, so the state runs through all 2^64 values before it repeats; the mixing
    // below works on a copy and never feeds back.
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

double Prng::unit() { return next() * (1.0 / 4294967296.0); }

uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
    // Unsigned arithmetic makes overflow and negative coordinates well defined. The rotation and
    // the separate multipliers keep (x, y) and (y, x) from cancelling alike; three zeros still
    // hash to 0.
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double hashUnit(int32_t x, int32_t y, uint32_t seed) { return hash(x, y, seed) * (1.0 / 4294967296.0); }

double tilingNoise(double u, double v, int cellsX, int cellsY, uint32_t seed) {
    // With 4 cells and u = 0.9, x is 3.6: the corners are columns 3 and 4, column 4 wraps to 0,
    // and fade(0.6) gives a weight of about 0.68 to the latter.
    const double x = u * cellsX, y = v * cellsY;
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = fade(x - fx), ty = fade(y - fy);
    auto corner = [&](int dx, int dy) {
        return hashUnit(wrap(ix + dx, cellsX), wrap(iy + dy, cellsY), seed) * 2.0 - 1.0;
    };
    return lerp(lerp(corner(0, 0), corner(1, 0), tx), lerp(corner(0, 1), corner(1, 1), tx), ty);
}

double tilingFractal(double u, double v, int cellsX, int cellsY, int octaves, uint32_t seed) {
    double sum = 0.0, amplitude = 1.0, total = 0.0;
    for (int octave = 0; octave < octaves; ++octave) {
        // Doubling whole cell counts keeps each octave periodic, and the shifted seed stops
        // octaves from repeating one another's values. Dividing by the total (1.75 for three
        // octaves) undoes the summed amplitudes, so octaves must be at least 1.
        sum += amplitude * tilingNoise(u, v, cellsX << octave, cellsY << octave, seed + 101u * octave);
        total += amplitude;
        amplitude *= 0.5;
    }
    return sum / total;
}

CellSample tilingCells(double u, double v, int cells, double jitter, uint32_t seed) {
    const double x = u * cells, y = v * cells;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    // A jitter of 0.85 places the point between 0.075 and 0.925 of its cell. The hash sees wrapped
    // indices, but the result keeps the unwrapped i.
    auto featureX = [&](int i, int j) {
        return i + 0.5 + jitter * (hashUnit(wrap(i, cells), wrap(j, cells), seed) - 0.5);
    };
    auto featureY = [&](int i, int j) {
        return j + 0.5 + jitter * (hashUnit(wrap(i, cells), wrap(j, cells), seed ^ 0x5bd1e995u) - 0.5);
    };

    int nearestI = cx, nearestJ = cy;
    double nearest = 1e30;
    for (int j = cy - 2; j <= cy + 2; ++j)
        for (int i = cx - 2; i <= cx + 2; ++i) {
            const double dx = featureX(i, j) - x, dy = featureY(i, j) - y;
            const double d = dx * dx + dy * dy;
            if (d < nearest) {
                nearest = d;
                nearestI = i;
                nearestJ = j;
            }
        }

    // Exact distance to the border: the nearest bisector between the winner and a neighbour.
    const double px = featureX(nearestI, nearestJ), py = featureY(nearestI, nearestJ);
    double edge = 1e30;
    for (int j = nearestJ - 2; j <= nearestJ + 2; ++j)
        for (int i = nearestI - 2; i <= nearestI + 2; ++i) {
            // The winner has no bisector with itself, and its zero length would divide by zero
            // below.
            if (i == nearestI && j == nearestJ) continue;
            const double qx = featureX(i, j), qy = featureY(i, j);
            const double nx = qx - px, ny = qy - py;
            const double length = std::sqrt(nx * nx + ny * ny);
            // Projects the way from the sample to the midpoint onto the unit vector towards the
            // neighbour. With the points 2 apart and the sample 0.5 along that line, the border is
            // 0.5 away.
            const double d = ((px + qx) * 0.5 - x) * nx / length + ((py + qy) * 0.5 - y) * ny / length;
            if (d < edge) edge = d;
        }

    return {hash(wrap(nearestI, cells), wrap(nearestJ, cells), seed ^ 0x27d4eb2fu), edge / cells, px / cells,
            py / cells};
}

double tilingSpots(double u, double v, int cells, double probability, double maxRadius, uint32_t seed) {
    const double x = u * cells, y = v * cells;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    double strongest = 0.0;
    // Spot centres lie 0.2 to 0.8 into their cells, so one ring of neighbours is enough while
    // maxRadius is at most 1.2; a larger spot would be cut off.
    for (int j = cy - 1; j <= cy + 1; ++j)
        for (int i = cx - 1; i <= cx + 1; ++i) {
            const int wi = wrap(i, cells), wj = wrap(j, cells);
            if (hashUnit(wi, wj, seed) >= probability) continue;
            const double radius = maxRadius * (0.5 + 0.5 * hashUnit(wi, wj, seed + 1));
            const double dx = i + 0.2 + 0.6 * hashUnit(wi, wj, seed + 2) - x;
            const double dy = j + 0.2 + 0.6 * hashUnit(wi, wj, seed + 3) - y;
            const double t = 1.0 - (dx * dx + dy * dy) / (radius * radius);
            // Overlapping spots take the stronger value instead of a sum, which keeps the result
            // within 1.
            if (t > strongest) strongest = t;
        }
    return strongest * strongest * (3.0 - 2.0 * strongest);
}

double sineTurns(double t) {
    double r = t - std::floor(t + 0.5);  // [-0.5, 0.5)
    // Mirrors the angle into the quarter turn either side of zero, where the series holds: 0.3
    // becomes 0.2, which has the same sine.
    if (r > 0.25) r = 0.5 - r;
    if (r < -0.25) r = -0.5 - r;
    return sineNearZero(r * 2.0 * kPi);
}

double cosineTurns(double t) { return sineTurns(t + 0.25); }

double angleTurns(double y, double x) {
    const double ax = std::fabs(x), ay = std::fabs(y);
    if (ax == 0.0 && ay == 0.0) return 0.0;
    const bool steep = ay > ax;
    const double a = steep ? ax / ay : ay / ax;  // [0, 1]
    constexpr double kTanPiOver8 = 0.41421356237309503;
    // Large ratios are moved near zero by atan(a) = pi/4 + atan((a - 1) / (a + 1)). The folds are
    // then undone in order: steepness, x, y. For x = -1, y = 1 the angle goes from pi/4 to 3 pi/4,
    // or 0.375 turns.
    double angle = a > kTanPiOver8 ? kPi / 4 + arcTangentNearZero((a - 1.0) / (a + 1.0)) : arcTangentNearZero(a);
    if (steep) angle = kPi / 2 - angle;
    if (x < 0) angle = kPi - angle;
    if (y < 0) angle = 2 * kPi - angle;
    double turns = angle / (2 * kPi);
    // A tiny negative y can round up to a full turn, which must read as 0 to stay below 1.
    return turns >= 1.0 ? turns - 1.0 : turns;
}

}  // namespace noise
