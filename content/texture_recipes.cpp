/*
 * Computes the colour and height of five materials at single sample points. Each recipe passes
 * paintMaterial a function that finds which board, brick, stone or plate a point lies in, measures
 * its distance to the nearest edges, and derives both relief and colour from those same distances,
 * which keeps the two maps aligned. Variation comes from hashes of a part's index and from tiling
 * noise, so results do not depend on the order of samples. Later layers cover earlier ones, so the
 * order of the mixes matters.
 */
#include "content/texture_recipes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/noise.h"

namespace recipes {

using noise::hashUnit;
using noise::tilingFractal;
using noise::tilingNoise;
using paint::clamp01;
using paint::Colour;
using paint::mix;
using paint::smoothstep;
using paint::Surface;
using paint::Texel;

namespace {

// A rounded shoulder: 0 at the foot, rising steeply and easing into 1 at the top.
double shoulder(double t) {
    // The clamp makes the curve flat outside 0 to 1; halfway up, t = 0.5 already gives 0.75.
    const double s = 1.0 - clamp01(t);
    return 1.0 - s * s;
}

// The height of a dome of the given radius at distance d from its centre, 1 at the centre.
double dome(double d, double radius) {
    const double t = d / radius;
    // The early 0 also keeps the square root away from negative numbers.
    return t >= 1.0 ? 0.0 : std::sqrt(1.0 - t * t);
}

// Distance from p to the nearest multiple of step (offset by start).
double distanceToRow(double p, double start, double step) {
    // For p = 20, start = 8 and step = 16, t is 0.75, the nearest row is number 1 at 24, and the
    // result is 4.
    const double t = (p - start) / step;
    return std::fabs(t - std::floor(t + 0.5)) * step;
}

// Rounding down rather than towards zero keeps negative values in range: -10 with period 256 gives
// 246.
double wrapped(double value, double period) { return value - std::floor(value / period) * period; }

}  // namespace

// Boards of 32 texels run across the wall; each has one butt joint, nailed on both sides.
paint::MaterialTextures woodPlanks() {
    constexpr int kSize = 256;
    constexpr double kBoard = 32;
    return paint::paintMaterial(kSize, kSize, [](Texel t) {
        const int board = static_cast<int>(std::floor(t.y / kBoard));
        const double across = t.y - board * kBoard;  // 0..32 over the board
        // The second hash argument selects a property of the board (0 for the joint, 1 for the arc
        // centre, and so on), so a new property needs a number of its own.
        const double jointX = hashUnit(board, 0, 71) * kSize;
        const double along = wrapped(t.x - jointX, kSize);  // from the board's end joint
        const double edgeAcross = std::min(across, kBoard - across);
        const double edgeAlong = std::min(along, kSize - along);

        // Flat-sawn grain: arcs bending along the board, warped by noise, spaced a few texels.
        const double arcCentre = hashUnit(board, 1, 71) * kSize;
        const double bend = (along - arcCentre) / kSize;
        // The factor 0.24 spaces rings about 4 texels apart. The squared bend curves them into
        // arcs, and adding the board number to the seed gives each board its own warp.
        double rings = (across + hashUnit(board, 2, 71) * 40.0) * 0.24 + bend * bend * 7.0 +
                       0.8 * tilingFractal(t.u, t.v, 3, 16, 3, 72 + board);
        // A knot on some boards: the rings crowd around it and its core is dark.
        double knotCore = 0;
        if (hashUnit(board, 3, 71) < 0.45) {
            const double kx = hashUnit(board, 4, 71) * kSize, ky = 9 + hashUnit(board, 5, 71) * 14;
            double dx = std::fabs(t.x - kx);
            // Takes the shorter way round the texture, so a knot near the left or right border
            // continues on the other side: 250 becomes 6.
            dx = std::min(dx, kSize - dx);
            // Dividing dx squared by 4 makes the knot twice as long along the board as across it.
            // With ky between 9 and 23, its core stays clear of the board's edges.
            const double d2 = (dx * dx) / 4.0 + (t.y - board * kBoard - ky) * (t.y - board * kBoard - ky);
            rings += 5.0 / (1.0 + d2 / 30.0);
            knotCore = 1.0 - smoothstep(2.0, 4.5, std::sqrt(d2));
        }
        const double ringPhase = rings - std::floor(rings);
        // Within one ring the dark band comes in over the first tenth, holds until 0.22 and is
        // gone by 0.45, giving one sharp and one soft side.
        const double lateWood = smoothstep(0.0, 0.1, ringPhase) * (1.0 - smoothstep(0.22, 0.45, ringPhase));
        // Cells of 64 by 2 texels stretch the noise along the board.
        const double fibres = tilingFractal(t.u, t.v, 4, 128, 3, 73);  // long thin streaks

        const double tone = hashUnit(board, 6, 71);
        const Colour early =
            mix(Colour{0.66, 0.46, 0.27}, Colour{0.48, 0.30, 0.16}, tone) * (0.88 + 0.24 * hashUnit(board, 7, 71));
        const Colour late = early * 0.76 + Colour{0.015, 0.0, 0.0};
        Colour wood = mix(early, late, lateWood) * (1.0 + 0.11 * fibres);
        wood = mix(wood, Colour{0.22, 0.12, 0.06}, knotCore * 0.85);

        // Nails: two on each side of the joint.
        double nail = 0;
        // Since along starts at the joint and wraps, 7 and 249 are both 7 texels from it, one on
        // either side.
        for (double nx : {7.0, kSize - 7.0})
            for (double ny : {8.0, kBoard - 8.0}) {
                const double dx = along - nx, dy = across - ny;
                nail = std::max(nail, dome(std::sqrt(dx * dx + dy * dy), 2.2));
            }

        // A product, so the surface sinks to the gap when either the long edge or the joint is
        // near.
        const double lip = shoulder((edgeAcross - 0.6) / 2.6) * shoulder((edgeAlong - 0.4) / 1.8);
        const double top = 0.70 + 0.035 * lateWood + 0.015 * fibres - 0.06 * knotCore;
        const double height = mix(0.16, top, lip) + 0.10 * nail;

        Colour colour = mix(Colour{0.15, 0.10, 0.06}, wood, smoothstep(0.0, 0.8, lip));
        colour = mix(colour, Colour{0.21, 0.19, 0.18}, smoothstep(0.0, 0.3, nail));
        colour = colour * (0.93 + 0.07 * tilingFractal(t.u, t.v, 4, 4, 3, 74));  // soft grime
        return Surface{colour, height};
    });
}

// Blocks of 64 texels, alternately two bricks lying across and two standing, in grey mortar.
paint::MaterialTextures brickFloor() {
    constexpr int kSize = 256;
    constexpr double kBlock = 64, kHalf = 32, kMortar = 2.4;
    return paint::paintMaterial(kSize, kSize, [](Texel t) {
        // Texel (70, 40) falls in block (1, 0), which is standing; lx is 6, so half is 0, the
        // brick spans 0 to 32 by 0 to 64 within the block, and its number is 2.
        const int bx = static_cast<int>(t.x / kBlock), by = static_cast<int>(t.y / kBlock);
        const double lx = t.x - bx * kBlock, ly = t.y - by * kBlock;
        const bool lying = ((bx + by) & 1) == 0;
        const int half = lying ? (ly >= kHalf) : (lx >= kHalf);
        const double left = lying ? 0 : half * kHalf, right = lying ? kBlock : left + kHalf;
        const double top = lying ? half * kHalf : 0, bottom = lying ? top + kHalf : kBlock;
        // Numbers the bricks 0 to 31, four blocks to a row and two bricks to a block, so that
        // hashes give each its own look.
        const int brick = (by * 4 + bx) * 2 + half;

        const double ragged = 1.1 * tilingFractal(t.u, t.v, 32, 32, 3, 11);
        // Noise is added to the distance itself, so relief and colour follow the same uneven
        // outline. The rise below starts 2.4 texels in and is complete at 6.4.
        const double edge = std::min({lx - left, right - lx, ly - top, bottom - ly}) + ragged;
        const double rise = shoulder((edge - kMortar) / 4.0);

        // Leans each brick along its long side, by at most about 0.026 up or down at the ends.
        const double tilt = (hashUnit(brick, 1, 12) - 0.5) * 0.0016 * (lying ? lx - 32 : ly - 32);
        const double pits = noise::tilingSpots(t.u, t.v, 48, 0.2, 0.4, 13);
        const double brickTop = 0.76 + 0.06 * (hashUnit(brick, 2, 12) - 0.5) + tilt +
                                0.045 * tilingFractal(t.u, t.v, 16, 16, 4, 14) - 0.10 * pits;
        const double mortarTop = 0.20 + 0.05 * tilingFractal(t.u, t.v, 64, 64, 2, 15);
        const double height = mix(mortarTop, brickTop, rise);

        const double shade = hashUnit(brick, 3, 12), pick = hashUnit(brick, 4, 12);
        Colour clay = mix(Colour{0.60, 0.26, 0.16}, Colour{0.50, 0.29, 0.19}, shade);
        // About 18 in 100 bricks turn paler and 12 in 100 darker; the rest keep the plain clay.
        if (pick > 0.82) clay = mix(clay, Colour{0.70, 0.44, 0.29}, 0.7);
        if (pick < 0.12) clay = mix(clay, Colour{0.36, 0.17, 0.12}, 0.7);
        clay = clay * (1.0 + 0.13 * tilingFractal(t.u, t.v, 16, 16, 4, 16));
        clay = clay * (1.0 - 0.35 * noise::tilingSpots(t.u, t.v, 96, 0.3, 0.5, 17));  // soot specks
        clay = clay * mix(0.78, 1.0, smoothstep(kMortar, kMortar + 9.0, edge)) * (1.0 - 0.4 * pits);

        Colour mortar = Colour{0.57, 0.54, 0.49} * (0.86 + 0.14 * tilingFractal(t.u, t.v, 128, 128, 2, 18));
        // The distance is 0 in the middle of the joint, where the mortar keeps its full
        // brightness, and reaches kMortar at the brick, where it falls to 0.72.
        mortar = mortar * mix(0.72, 1.0, clamp01(1.0 - edge / kMortar));  // shadowed beside the bricks

        Colour colour = mix(mortar, clay, smoothstep(kMortar - 0.4, kMortar + 0.8, edge));
        colour = colour * (0.92 + 0.08 * tilingFractal(t.u, t.v, 4, 4, 3, 19));
        return Surface{colour, height};
    });
}

// Irregular stones (periodic Voronoi cells), domed, each of its own hue, in dark earthy joints.
paint::MaterialTextures fieldstone() {
    constexpr int kSize = 256;
    constexpr double kJoint = 2.5;
    return paint::paintMaterial(kSize, kSize, [](Texel t) {
        const noise::CellSample cell = noise::tilingCells(t.u, t.v, 6, 0.85, 21);
        // Converts the distance from units of u to texels, then roughens it. Each stone gives up
        // 2.5 texels, so a joint is about 5 wide.
        const double edge = cell.edgeDistance * kSize + 1.8 * tilingFractal(t.u, t.v, 24, 24, 3, 22);
        const double rise = shoulder((edge - kJoint) / 7.0);
        // Splits one hash into two separate values in [0, 1). Because id stays below 1, the index
        // id * 5 into the five stone colours is at most 4.
        const double id = (cell.cellId & 0xFFFF) / 65536.0, id2 = (cell.cellId >> 16) / 65536.0;
        // The centre is unwrapped, so this difference also holds for a stone that crosses the
        // texture's border.
        const double cu = t.u - cell.centreU, cv = t.v - cell.centreV;
        const double toCentre = std::sqrt(cu * cu + cv * cv) * kSize;
        const double bulge = dome(toCentre, 34.0);

        const double rough = tilingFractal(t.u, t.v, 12, 12, 5, 23);
        const double stoneTop = 0.56 + 0.10 * (id - 0.5) + 0.14 * bulge + 0.07 * rough;
        const double jointTop = 0.10 + 0.06 * tilingNoise(t.u, t.v, 128, 128, 24);
        const double height = mix(jointTop, stoneTop, rise);

        static const Colour kStones[] = {{0.50, 0.49, 0.46}, {0.54, 0.49, 0.42}, {0.45, 0.46, 0.47},
                                         {0.40, 0.38, 0.35}, {0.58, 0.55, 0.50}};
        Colour stone = kStones[static_cast<int>(id * 5)] * (0.88 + 0.24 * id2);
        // Faint layering across each stone, in a direction of its own.
        const double dir = id2;
        // Projects the point onto the direction and makes one wave every 9 texels; the roughness
        // shifts the phase so that the layers waver.
        const double layers = noise::sineTurns((t.x * noise::cosineTurns(dir) + t.y * noise::sineTurns(dir)) / 9.0 +
                                               1.5 * rough);
        stone = stone * (1.0 + 0.05 * layers + 0.16 * tilingFractal(t.u, t.v, 24, 24, 4, 25));
        const double speck = tilingNoise(t.u, t.v, 128, 128, 26);
        // The second smoothstep has its edges reversed on purpose: it is 0 at -0.7 and grows to 1
        // at -0.95, so strong lows darken as strong highs brighten.
        stone = stone * (1.0 + 0.25 * smoothstep(0.7, 0.95, speck) - 0.25 * smoothstep(-0.7, -0.95, speck));
        stone = stone * mix(0.7, 1.0, smoothstep(kJoint, kJoint + 8.0, edge));

        // Doubling the coordinates gives each of a texel's four samples its own grain, which is
        // then averaged.
        const Colour joint = Colour{0.21, 0.19, 0.16} * (0.75 + 0.5 * hashUnit(static_cast<int>(t.x * 2),
                                                                                static_cast<int>(t.y * 2), 27));
        Colour colour = mix(joint, stone, smoothstep(kJoint - 0.5, kJoint + 1.0, edge));
        return Surface{colour, height};
    });
}

// Two 128 x 128 plates with seams around them and a row of rivets along every edge: the upper
// one smooth with an embossed panel, the lower one diamond tread; scratches and rust on both.
paint::MaterialTextures rivetedMetal() {
    constexpr int kWidth = 128, kHeight = 256;
    constexpr double kPlate = 128, kInset = 6, kPitch = 16, kRivet = 3.4;

    struct Scratch {
        double x, y, dx, dy, length;
    };
    // Drawn once before painting, so that all samples see the same scratches. The painter finishes
    // before this function returns, which keeps the captured reference valid.
    std::vector<Scratch> scratches;
    noise::Prng random(0x5C7A7C4);
    for (int i = 0; i < 26; ++i) {
        const double angle = random.unit();
        scratches.push_back({random.unit() * kWidth, random.unit() * kHeight, noise::cosineTurns(angle),
                             noise::sineTurns(angle), 4.0 + 20.0 * random.unit()});
    }

    return paint::paintMaterial(kWidth, kHeight, [&scratches](Texel t) {
        const int plate = static_cast<int>(t.y / kPlate);
        const double px = t.x, py = t.y - plate * kPlate;
        const double edge = std::min({px, kPlate - px, py, kPlate - py});
        const double rise = shoulder((edge - 1.2) / 2.4);

        // Rivet rows run along each edge; the nearest rivet of each row decides.
        double rivet = 0, rivetRing = 0, drip = 0;
        // Called once per edge, each call keeping the maximum so far. A positive below is the
        // distance under the rivet and allows a rust streak, which fades out after 30 texels; 0
        // turns it off.
        auto row = [&](double across, double along, double below) {
            const double d = std::sqrt(across * across + along * along);
            rivet = std::max(rivet, dome(d, kRivet));
            rivetRing = std::max(rivetRing, 1.0 - smoothstep(0.0, 1.2, std::fabs(d - kRivet - 0.6)));
            if (below > 0 && std::fabs(across) < 1.6 + 0.9 * tilingNoise(t.u, t.v, 64, 4, 31))
                drip = std::max(drip, (1.0 - below / 30.0) * (1.0 - std::fabs(across) / 2.5));
        };
        // Starting half a pitch in puts rivets at 8, 24 and so on up to 120, evenly placed on a
        // 128-texel plate.
        const double toRowY = distanceToRow(py, kPitch / 2, kPitch);
        const double toRowX = distanceToRow(px, kPitch / 2, kPitch);
        row(px - kInset, toRowY, 0);
        row(kPlate - kInset - px, toRowY, 0);
        row(toRowX, py - kInset, py - kInset);  // rust runs down from the top row only
        row(toRowX, kPlate - kInset - py, 0);

        // The relief inside the rivet rows.
        double relief = 0;
        if (plate == 0) {
            // Positive only inside a square 20 texels from the plate's edges; the panel climbs by
            // 0.08 over its first 3 texels.
            const double panelEdge = std::min({px - 20, kPlate - 20 - px, py - 20, kPlate - 20 - py});
            relief = panelEdge > 0 ? 0.08 * shoulder(panelEdge / 3.0) : 0.0;
        } else if (edge > 12) {
            const int ci = static_cast<int>(std::floor(px / 12)), cj = static_cast<int>(std::floor(py / 12));
            const double lx = px - (ci + 0.5) * 12, ly = py - (cj + 0.5) * 12;
            // Neighbouring cells flip the diagonal, so the raised bars alternate in direction. The
            // bars are ellipses with half-axes of about 4.7 and 1.4 texels.
            const double turn = ((ci + cj) & 1) ? 1.0 : -1.0;
            const double a = (lx + turn * ly) * 0.7071, b = (lx - turn * ly) * 0.7071;
            relief = 0.11 * dome(std::sqrt(a * a / 22.0 + b * b / 1.9), 1.0);
        }

        double scratch = 0;
        for (const Scratch& sc : scratches) {
            // Brings the offset into -64 to 64, so a scratch carries on across the border: a start
            // at 120 and a point at 4 give 12, not -116. The vertical offset wraps likewise over
            // the full texture height, so scratches may cross both plates.
            double rx = wrapped(px - sc.x + kWidth / 2.0, kWidth) - kWidth / 2.0;
            double ry = wrapped(t.y - sc.y + kHeight / 2.0, kHeight) - kHeight / 2.0;
            // Finds the nearest point on the scratch, clamped to its two ends; what remains of rx
            // and ry is the distance from it.
            const double along = std::clamp(rx * sc.dx + ry * sc.dy, 0.0, sc.length);
            rx -= along * sc.dx;
            ry -= along * sc.dy;
            scratch = std::max(scratch, 1.0 - smoothstep(0.2, 0.8, std::sqrt(rx * rx + ry * ry)));
        }

        const double dents = tilingFractal(t.u, t.v, 4, 8, 4, 32);
        // Rivets are added outside the mix, so the sinking edge does not flatten them.
        const double height =
            mix(0.12, 0.50 + 0.03 * dents + relief - 0.03 * scratch, rise) + 0.24 * rivet;

        const double brushed = tilingFractal(t.u, t.v, 64, 2, 3, 33);
        Colour steel = (plate == 0 ? Colour{0.50, 0.53, 0.57} : Colour{0.47, 0.47, 0.48}) * (1.0 + 0.08 * brushed);
        steel = steel * (1.0 + 0.06 * dents + 0.9 * relief);
        const double grime = smoothstep(50, 128, py) * (0.6 + 0.4 * tilingFractal(t.u, t.v, 32, 2, 3, 35));
        steel = steel * (1.0 - 0.18 * grime);
        const Colour rust{0.45, 0.26, 0.12};
        steel = mix(steel, rust, clamp01(drip) * 0.55 * (0.6 + 0.4 * tilingNoise(t.u, t.v, 32, 16, 34)));
        steel = mix(steel, Colour{0.68, 0.69, 0.71}, scratch * 0.35);
        steel = steel * mix(0.62, 1.0, smoothstep(1.0, 7.0, edge));  // grime in the seams
        Colour colour = mix(steel, Colour{0.28, 0.28, 0.29}, rivetRing * 0.6);
        // Applied last so that the rivet heads cover rust, scratches and grime.
        colour = mix(colour, Colour{0.64, 0.65, 0.67} * (0.85 + 0.15 * rivet), smoothstep(0.0, 0.25, rivet));
        return Surface{colour, height};
    });
}

// A round glass lamp behind a cage, in a chrome rim, on a plate with two screws and vents.
paint::MaterialTextures roundLamp() {
    constexpr int kWidth = 64, kHeight = 128;
    constexpr double kCx = 32, kCy = 64, kGlass = 19.5, kRimOuter = 27;
    return paint::paintMaterial(kWidth, kHeight, [](Texel t) {
        const double dx = t.x - kCx, dy = t.y - kCy;
        const double r = std::sqrt(dx * dx + dy * dy);
        const double border = std::min({t.x, kWidth - t.x, t.y, kHeight - t.y});

        // The plate: a raised frame round a brushed field with two rows of vent slots.
        const double frame = shoulder((border - 0.5) / 1.5) * (1.0 - 0.35 * smoothstep(3.5, 5.0, border));
        const double brushed = tilingFractal(t.u, t.v, 32, 2, 3, 41);
        double height = 0.25 + 0.45 * frame + 0.01 * brushed;
        Colour colour = Colour{0.30, 0.31, 0.34} * (1.0 + 0.08 * brushed);
        colour = colour * mix(0.55, 1.0, smoothstep(0.0, 2.0, border));

        for (double ventTop : {25.0, 95.0})
            for (int slot = 0; slot < 3; ++slot) {
                const double cy = ventTop + slot * 4.0;
                // Subtracting the half-length 14 and stopping at 0 measures the distance to a line
                // segment, which gives the slots rounded ends.
                const double sx = std::max(std::fabs(t.x - kCx) - 14.0, 0.0), sy = std::fabs(t.y - cy);
                const double inside = 1.0 - smoothstep(0.6, 1.4, std::sqrt(sx * sx + sy * sy));
                height = mix(height, 0.08, inside);
                colour = mix(colour, Colour{0.05, 0.05, 0.06}, inside);
            }

        // Two screws with slots.
        for (double sy : {12.0, 116.0}) {
            const double ex = t.x - kCx, ey = t.y - sy;
            const double head = dome(std::sqrt(ex * ex + ey * ey), 4.0);
            if (head <= 0) continue;
            // The slot follows the diagonal where ex equals ey.
            const double slot = 1.0 - smoothstep(0.4, 1.0, std::fabs(ex - ey));
            height = std::max(height, 0.5 + 0.2 * head - 0.15 * slot);
            colour = mix(Colour{0.55, 0.55, 0.57} * (0.8 + 0.2 * head), Colour{0.1, 0.1, 0.1}, slot);
        }

        // Chrome rim: a torus between the glass and the outer edge.
        const double rimT = (r - kGlass) / (kRimOuter - kGlass);
        if (rimT >= 0 && rimT <= 1) {
            // Peaks midway between glass and outer edge, at r = 23.25, and falls to 0 at both
            // sides.
            const double profile = dome(std::fabs(rimT - 0.5) * 2.0, 1.0);
            height = std::max(height, 0.45 + 0.4 * profile);
            colour = Colour{0.62, 0.63, 0.66} * (0.7 + 0.3 * profile) * (1.0 + 0.05 * brushed);
        }

        // The glass: a bright warm dome, crossed by the cage.
        if (r < kGlass) {
            const double bulge = dome(r, kGlass);
            height = 0.55 + 0.25 * bulge;
            colour = mix(Colour{0.93, 0.76, 0.50}, Colour{1.0, 0.96, 0.86}, smoothstep(0.1, 0.9, bulge));
            const double bar = distanceToRow(dy, 4.5, 9.0);  // bars at 4.5 and 13.5 either side
            const double cage = 1.0 - smoothstep(0.5, 1.1, bar);
            // The bars stand at 0.9, above the glass, whose highest point is 0.8.
            height = mix(height, 0.9, cage);
            colour = mix(colour, Colour{0.26, 0.26, 0.28}, cage);
        }
        const double rimShadow = 1.0 - smoothstep(0.0, 2.5, r - kRimOuter);
        // Darkens the plate just outside the rim, by 45 percent at first and not at all from 2.5
        // texels on; the height is left alone.
        if (r > kRimOuter) colour = colour * (1.0 - 0.45 * rimShadow);
        return Surface{colour, height};
    });
}

}  // namespace recipes
