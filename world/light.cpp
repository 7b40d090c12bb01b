#include "world/light.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float Pi = 3.1415927f;
constexpr double FadePerTimeUnit = 0.00005;  // a fade takes 20000 units, 0.2 seconds
constexpr float PeakDistance = 700;          // coronas are largest seen from this far
}  // namespace

float Light::coronaSize(const Vec3& eye, double now) const {
    Vec3 toEye = eye - position;
    const float d = length(toEye);
    if (!(d > 0)) return 0;  // the eye inside the light: no direction to see it from
    toEye = toEye / d;

    // A fade starts from nothing (appearing) or from full size (disappearing), whatever
    // the last fade had reached.
    const double fade = lastVisibleTime >= lastHiddenTime
                            ? std::min((now - lastHiddenTime) * FadePerTimeUnit, 1.0)
                            : std::max((lastVisibleTime - now) * FadePerTimeUnit + 1.0, 0.0);

    float facing = allRoundCorona ? 1.0f : dot(toEye, coronaDirection);
    if (twoSidedCorona) facing = std::fabs(facing);
    const double distanceTerm = std::sin(double(Pi) - double(Pi) * d / (double(d) + PeakDistance));
    return float(distanceTerm * coronaScale * radius * facing * fade);
}
