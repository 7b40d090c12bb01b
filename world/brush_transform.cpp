/*
 * Turns a map actor's scales, angles and offsets into one matrix for points and another for
 * normals. Each scale becomes a shear times a diagonal, the angles become three rotations
 * multiplied together, and brushTransform chains them so that the main scale acts first.
 */
#include "world/brush_transform.h"

#include <cmath>

namespace {

// Outer ranges are tested first, and the pieces meet without jumps: 0.7 gives 0.55, 0.6 gives 0.5,
// 0.3 gives 0.25.
double snappedShear(double rate) {
    if (rate < -0.65) return rate + 0.15;
    if (rate > 0.65) return rate - 0.15;
    if (rate < -0.55) return -0.5;
    if (rate > 0.55) return 0.5;
    if (rate < -0.05) return rate + 0.05;
    if (rate > 0.05) return rate - 0.05;
    return 0;
}

double radians(double units) { return units * (2 * M_PI / 65536.0); }

}  // namespace

Mat3d brushScaleMatrix(const BrushScale& scale) {
    Mat3d shear;
    // SHEER_AB moves component B by the rate times component A.
    static constexpr int rowColumn[7][2] = {{-1, -1}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}};
    // Any other axis value leaves the brush unsheared.
    if (scale.sheerAxis > 0 && scale.sheerAxis < 7)
        shear.m[rowColumn[scale.sheerAxis][0]][rowColumn[scale.sheerAxis][1]] = snappedShear(scale.sheerRate);
    Mat3d factors;
    factors.m[0][0] = scale.scale.x;
    factors.m[1][1] = scale.scale.y;
    factors.m[2][2] = scale.scale.z;
    return shear * factors;
}

Mat3d brushRotationMatrix(double pitch, double yaw, double roll) {
    const double cy = std::cos(radians(yaw)), sy = std::sin(radians(yaw));
    const double cp = std::cos(radians(pitch)), sp = std::sin(radians(pitch));
    const double cr = std::cos(radians(roll)), sr = std::sin(radians(roll));
    Mat3d y, p, r;
    y.m[0][0] = cy, y.m[0][1] = -sy, y.m[1][0] = sy, y.m[1][1] = cy;
    p.m[0][0] = cp, p.m[0][2] = -sp, p.m[2][0] = sp, p.m[2][2] = cp;
    r.m[1][1] = cr, r.m[1][2] = sr, r.m[2][1] = -sr, r.m[2][2] = cr;
    return y * p * r;
}

BrushTransform brushTransform(const MapActor& actor) {
    BrushTransform t;
    t.points = brushScaleMatrix(actor.postScale) * brushRotationMatrix(actor.pitch, actor.yaw, actor.roll) *
               brushScaleMatrix(actor.mainScale);
    t.normals = t.points.inverseTranspose();
    t.location = actor.location;
    t.prePivot = actor.prePivot;
    // Rotations and single-axis shears have determinant 1, so the six factors alone decide the
    // sign; two negative ones cancel.
    const double orientation = actor.mainScale.scale.x * actor.mainScale.scale.y * actor.mainScale.scale.z *
                               actor.postScale.scale.x * actor.postScale.scale.y * actor.postScale.scale.z;
    t.mirrors = orientation < 0;
    // The negated comparison also catches a NaN determinant. A flat brush has no inverse, so check
    // this before using normals.
    t.flat = !(std::fabs(t.points.determinant()) > 1e-12) || !std::isfinite(orientation);
    return t;
}
