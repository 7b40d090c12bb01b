/*
 * Rebuilds the shared frustum from GL's current matrices, so both must be set before the call.
 */
#include "render/view_frustum.h"

#include "gfx/gl/gl_core.h"

Frustum viewFrustum;

void updateViewFrustum() {
    float projection[16] = {}, modelview[16] = {};
    gl.glGetFloatv(GL_PROJECTION_MATRIX, projection);
    gl.glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    viewFrustum = Frustum::fromMatrices(projection, modelview);
}
