#pragma once
// Per-vertex texture coordinates shared by the light passes.

#include <GL/gl.h>
#include <GL/glext.h>

#include "gfx/gl/gl_extensions.h"
#include "world/light.h"
#include "world/polygon.h"

// Unit 0: the light's position seen from v in the polygon's tangent space, scaled so that
// the light's sphere fills the unit cube of the volume texture; unit 1: the normal map's
// coordinates.
inline void sendLightVolumeCoordinates(const Polygon& polygon, const Light& light, const Vec3& v) {
    const Vec3 w = light.position - v;
    const Vec3& n = polygon.plane.normal;
    const double k = 0.5 / double(light.radius);
    glExtensions.glMultiTexCoord3fARB(GL_TEXTURE0_ARB, float(dotWide(w, polygon.texU) * k + 0.5),
                                      float(dotWide(w, polygon.texV) * k + 0.5), float(dotWide(w, n) * k + 0.5));
    glExtensions.glMultiTexCoord2fARB(GL_TEXTURE1_ARB, polygon.texS(v), polygon.texT(v));
}
