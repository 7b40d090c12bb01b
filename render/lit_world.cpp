/*
 * Draws one pass of the level and adds its cost to the frame's counters. The opaque pass goes
 * whole to the GLSL world when the passes have one; otherwise a visibility walk hands over
 * polygons one at a time, each with the light pass chosen for it.
 */
#include "render/lit_world.h"

#include "gfx/renderer.h"
#include "render/frame_counters.h"
#include "render/glsl_world.h"
#include "render/light_pass.h"
#include "render/lit_polygon.h"
#include "render/view.h"
#include "render/visibility.h"
#include "world/bsp_tree.h"
#include "world/light.h"

void drawLitWorld(const BspTree& tree, int pass, const View& view, Renderer& renderer, std::span<const Light> lights,
                  const LightPasses& passes, FrameCounters* counters) {
    // Takes the counts when the caller passes no counters, so the code below needs no null checks.
    FrameCounters unused;
    FrameCounters& count = counters ? *counters : unused;
    // A copy, not a reference: the renderer's totals keep running, and only the difference belongs
    // to this call.
    const RenderStateCounters before = renderer.counters();
    if (GlslWorld* glsl = passes.glslWorld(); glsl && pass == 0) {
        glsl->drawOpaque(tree, view, lights, renderer, passes.glslPrograms(), passes.glslFormulas(), count);
    } else {
        renderer.applyMatrices(view.projection, view.view);
        walkVisible(
            tree, pass, view.eye, view.frustum,
            [&](int n) {
                const Polygon& polygon = tree.polygonOf(n);
                drawLitPolygon(polygon, view.eye, renderer, lights, passes.forPolygon(polygon), count);
            },
            count.nodesVisited);
    }
    const RenderStateCounters& after = renderer.counters();
    count.stateCallsSent += after.callsSent - before.callsSent;
    count.stateCallsSkipped += after.callsSkipped - before.callsSkipped;
}
