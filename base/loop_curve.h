#pragma once
// The curve the camera flies along a closed loop of keys: at position t it runs from key
// floor(t) to the next by a cubic through the keys before, at, after and after next (slope
// p2 - p0 at p1), the loop joining its last key to its first. Angles are unwrapped first, so
// that the camera turns the short way. Shared by the camera path and the tours made for maps.

#include <cmath>
#include <cstdint>

// Brings value within 180 degrees of previous by whole turns. Subtracting one turn at a time
// matches the recorded behaviour bit for bit. Absurd values must not loop for ever: a gap of
// many turns is first cut to at most half a turn (remainder is exact, where subtracting a
// product of 360 loses the result once the gap passes 2^53), and the loop stops where a float
// is too coarse for a turn to change it (from 2^33, about 8.6e9 degrees, a float's step is
// 1024 and value - 360 rounds back to value).
inline float unwrapAgainst(float previous, float value) {
    if (!std::isfinite(previous) || !std::isfinite(value)) return value;
    const double gap = double(value) - previous;
    if (std::fabs(gap) > 360.0 * 64) value = float(double(previous) + std::remainder(gap, 360.0));
    if (value > previous) {
        for (float turned; value - previous > 180 && (turned = value - 360) != value;) value = turned;
    } else {
        for (float turned; previous - value > 180 && (turned = value + 360) != value;) value = turned;
    }
    return value;
}

// The value at fraction e of the way from p1 to p2: p1 + (p2 - p0) e + (A - P) e^2 + P e^3
// with A = p0 - p1 and P = (p3 - p2) - A.
inline float loopCubic(float p0, float p1, float p2, float p3, float e) {
    const float a = p0 - p1;
    const float p = (p3 - p2) - a;
    return p1 + e * (e * ((a - p) + e * p) + (p2 - p0));
}

// The four keys round position t on a loop of n keys (n > 0), and the fraction between the
// middle two. A position that is not a finite number of zero or more is taken as 0; fmod
// keeps any finite one on the loop without overflow.
struct LoopSpan {
    int64_t k0 = 0, k1 = 0, k2 = 0, k3 = 0;
    float e = 0;
};

inline LoopSpan loopSpanAt(float t, int64_t n) {
    if (!(t >= 0) || !std::isfinite(t)) t = 0;
    const double whole = std::floor(double(t));
    LoopSpan s;
    s.e = float(double(t) - whole);
    const int64_t base = int64_t(std::fmod(whole, double(n)));
    s.k0 = (base + n - 1) % n;
    s.k1 = base;
    s.k2 = (base + 1) % n;
    s.k3 = (base + 2) % n;
    return s;
}
