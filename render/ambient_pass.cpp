#include "render/ambient_pass.h"

#include <algorithm>

#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"
#include "render/frame_counters.h"
#include "render/material_textures.h"
#include "render/view.h"
#include "render/visibility.h"

void AmbientPass::draw(const View& view, const MaterialTextures& materials, Renderer& renderer,
                       FrameCounters& counters) const {
    if (ambients_.empty()) return;
    renderer.applyMatrices(view.projection, view.view);
    renderer.applyDepthMask(false);
    uint32_t nodes = 0;
    walkVisible(
        tree_, 0, view.eye, view.frustum,
        [&](int n) {
            const Polygon& p = tree_.polygonOf(n);
            const Vec3& ambient = ambients_[size_t(tree_.node(n).polygon)];
            if ((p.flags & PolyUnlit) || ambient == Vec3()) return;
            // Added to what the lights gave: the colour pass's 2 x colour map, times the ambient.
            renderer.requestTextures(materials.of(p.material).colourMap);
            renderer.requestBlend(GL_ONE, GL_ONE);
            renderer.apply();
            renderer.applyColour(std::min(2 * ambient.x, 1.0f), std::min(2 * ambient.y, 1.0f),
                                 std::min(2 * ambient.z, 1.0f));
            gl.glBegin(GL_TRIANGLE_FAN);
            for (const Vec3& v : p.vertices) {
                gl.glTexCoord2f(p.texS(v), p.texT(v));
                gl.glVertex3fv(v.data());
            }
            gl.glEnd();
            ++counters.drawCalls;
        },
        nodes);
    renderer.apply();
    renderer.applyDepthMask(true);
}
