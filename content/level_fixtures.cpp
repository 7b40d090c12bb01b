// Things standing in the space: the hall's pillars, a lamp fixture for every light that
// hangs somewhere, and a forgotten sketch brush that the reader must skip.

#include <cmath>
#include <numbers>

#include "content/level_parts.h"
#include "content/light_layout.h"

namespace {

// Does the snapping that the face builders leave to their caller; addBox uses its corners exactly
// as given.
DVec3 snapped(double x, double y, double z) { return {snapToGrid(x), snapToGrid(y), snapToGrid(z)}; }

}  // namespace

LevelBrush buildPillars(const HallPlan& hall, const PillarPlan& pillars) {
    LevelBrush brush;
    brush.name = "Pillars";
    const FaceStyle metal{surface::Metal, 0, FaceRole::Fixture};
    for (double degrees : pillars.anglesDegrees) {
        const double angle = degrees * std::numbers::pi / 180;
        // The zero height has no effect: addLathe reads only x and z of the centre and takes world
        // heights from the profile.
        const DVec3 centre = snapped(pillars.ringRadius * std::cos(angle), 0, pillars.ringRadius * std::sin(angle));
        // Corners on the radial line: no face plane then passes near the world origin,
        // where the collision test cannot hit a polygon.
        addLathe(brush.faces, centre, 8, angle, pillars.profile, metal, hall.floorY);
    }
    return brush;
}

LevelBrush buildFixtures(const LevelPlan& plan) {
    LevelBrush brush;
    brush.name = "Lamps";
    const FaceStyle glow{surface::Lamp, LevelFlagUnlit, FaceRole::Fixture};
    const FaceStyle rod{surface::Metal, 0, FaceRole::Fixture};
    const LampSizes& size = plan.lamps;
    const double baseY = plan.hall.floorY;
    // Each fixture names its light by index into this list, so a lamp follows its light when the
    // light moves. The index must be in range, as nothing checks it here.
    const auto lights = lightLayout();
    for (const FixturePlan& fixture : plan.fixtures) {
        const Vec3& at = lights[size_t(fixture.light)].position;
        // The housing starts gapAboveLight over the light, so a positive gap keeps the light
        // outside the box.
        const double x = at.x, z = at.z, bottom = at.y + size.gapAboveLight;
        switch (fixture.kind) {
            case FixtureKind::Pendant: {
                const double top = bottom + size.housingHeight;
                // The housing keeps its top because the rod covers only part of it.
                addBox(brush.faces, snapped(x - size.housingHalf, bottom, z - size.housingHalf),
                       snapped(x + size.housingHalf, top, z + size.housingHalf), glow, true, true, baseY);
                // The rod needs no end faces: its lower end stands on the housing and its upper
                // end meets the ceiling.
                addBox(brush.faces, snapped(x - size.rodHalf, top, z - size.rodHalf),
                       snapped(x + size.rodHalf, fixture.ceilingY, z + size.rodHalf), rod, false, false, baseY);
                break;
            }
            case FixtureKind::CeilingMount:
                // The box reaches up to ceilingY whatever housingHeight says, so its top is hidden
                // and left out.
                addBox(brush.faces, snapped(x - size.housingHalf, bottom, z - size.housingHalf),
                       snapped(x + size.housingHalf, fixture.ceilingY, z + size.housingHalf), glow, false, true,
                       baseY);
                break;
            case FixtureKind::Yoke: {
                const double top = bottom + size.yokeHeight;
                addBox(brush.faces, snapped(x - size.yokeHalfWidth, bottom, z - size.yokeHalfDepth),
                       snapped(x + size.yokeHalfWidth, top, z + size.yokeHalfDepth), glow, true, true, baseY);
                // Two rods carry the housing, at equal distances either side of the light along x,
                // with open ends like the pendant's.
                for (double side : {-1.0, 1.0}) {
                    const double rodX = x + side * size.yokeRodOffset;
                    addBox(brush.faces, snapped(rodX - size.rodHalf, top, z - size.rodHalf),
                           snapped(rodX + size.rodHalf, fixture.ceilingY, z + size.rodHalf), rod, false, false,
                           baseY);
                }
                break;
            }
        }
    }
    return brush;
}

LevelBrush buildDraftCube(double half) {
    LevelBrush brush;
    brush.name = "Sketch";
    brush.group = "Sketches";
    // The cube is centred on the world origin and its corners are not snapped, so half must
    // already lie on the grid. The base at -half makes the texture sit on the cube's bottom edge.
    addBox(brush.faces, {-half, -half, -half}, {half, half, half}, {surface::Wood}, true, true, -half);
    return brush;
}
