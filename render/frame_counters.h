#pragma once
// What one frame of the lit world sent to GL, for the overlay, the timedemo and benchmarks.
// Filled by drawLitWorld; cleared by whoever owns the frame.

#include <cstdint>

struct FrameCounters {
    uint32_t nodesVisited = 0;    // tree nodes the render walks entered
    uint32_t polygonsDrawn = 0;   // polygons that went through drawLit
    uint32_t lightPasses = 0;     // one per light drawn on a polygon
    uint32_t blackFills = 0;      // polygons no light reached
    uint32_t drawCalls = 0;       // glBegin/glEnd pairs
    uint64_t stateCallsSent = 0;     // GL state calls the renderer's applies sent
    uint64_t stateCallsSkipped = 0;  // requested state the renderer's cache found already set

    void clear() { *this = FrameCounters{}; }
};
