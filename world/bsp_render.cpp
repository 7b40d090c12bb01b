// The lit level: one walk of the tree per pass, each visible polygon drawn with its lights.

#include "gfx/renderer.h"
#include "world/bsp_tree.h"
#include "world/bsp_visibility.h"
#include "world/frame_counters.h"
#include "world/frustum.h"
#include "world/light.h"

void BspTree::render(int pass, const Vec3& eye, Renderer& renderer, std::span<const Light> lights,
                     FrameCounters* counters) const {
    FrameCounters unused;
    FrameCounters& count = counters ? *counters : unused;
    const RenderStateCounters before = renderer.counters();
    walkVisible(*this, pass, eye, viewFrustum,
                [&](int n) { polygonOf(n).drawLit(eye, renderer, lights, &count); }, count.nodesVisited);
    const RenderStateCounters& after = renderer.counters();
    count.stateCallsSent += after.callsSent - before.callsSent;
    count.stateCallsSkipped += after.callsSkipped - before.callsSkipped;
}
