// The passes that light a polygon per pixel, whatever kind of light pass draws them.

#include "render/lit_polygon.h"

#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"
#include "render/frame_counters.h"
#include "render/light_pass.h"
#include "render/material_textures.h"
#include "world/light.h"
#include "world/polygon.h"

namespace {

void drawWithColourCoordinates(const Polygon& polygon) {
    gl.glBegin(GL_TRIANGLE_FAN);
    for (const Vec3& v : polygon.vertices) {
        gl.glTexCoord2f(polygon.texS(v), polygon.texT(v));
        gl.glVertex3fv(v.data());
    }
    gl.glEnd();
}

void drawBlack(const Polygon& polygon, Renderer& renderer) {
    renderer.applyColour(0, 0, 0);
    gl.glBegin(GL_TRIANGLE_FAN);
    for (const Vec3& v : polygon.vertices) gl.glVertex3fv(v.data());
    gl.glEnd();
}

}  // namespace

void drawLitPolygon(const Polygon& polygon, const SurfaceTextures& textures, const Vec3& eye, Renderer& renderer,
                    std::span<const Light> lights, const LightPass& lightPass, FrameCounters& count) {
    ++count.polygonsDrawn;
    ++count.drawCalls;  // the final, black or unlit pass
    if (polygon.flags & PolyUnlit) {
        renderer.requestTextures(textures.colourMap);
        renderer.apply();
        renderer.applyColour(1, 1, 1);
        drawWithColourCoordinates(polygon);
        return;
    }

    if (polygon.flags & PolyTranslucent) renderer.requestBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    uint32_t passes = 0;
    for (const Light& light : lights) {
        if (!polygon.isLitBy(light)) continue;
        if (passes == 0) {
            // The light passes only add colour; the final pass writes the depth.
            renderer.applyDepthMask(false);
            lightPass.request(textures, renderer);
            renderer.apply();
        } else if (passes == 1) {
            renderer.applyBlend(GL_ONE_MINUS_DST_COLOR, GL_ONE);  // saturating add
        }
        lightPass.draw(polygon, light, eye, renderer);
        ++passes;
    }
    count.lightPasses += passes;
    count.lightDraws += passes;
    count.drawCalls += passes;

    if (passes == 0) {
        // Nothing requested: every unit off, no program.
        renderer.apply();
        drawBlack(polygon, renderer);
        ++count.blackFills;
        return;
    }
    renderer.applyDepthMask(true);
    // 2 x texture x light: a texel of 0.5 shows the light as it is.
    renderer.requestTextures(textures.colourMap);
    renderer.requestBlend(GL_DST_COLOR, GL_SRC_COLOR);
    renderer.apply();
    renderer.applyColour(1, 1, 1);
    drawWithColourCoordinates(polygon);
}
