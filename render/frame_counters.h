#pragma once
// What one frame of the lit world sent to GL, for the overlay, the timedemo and benchmarks.
// Filled by drawLitWorld; cleared by whoever owns the frame. Every path counts the same
// polygons, lights and black fills for the same frame; the draws are the path's own:
// - combiner paths: a fan per light pass and one more per polygon (its colour, black or
//   unlit pass), so drawCalls = polygonsDrawn + lightPasses and lightDraws = lightPasses;
// - GLSL paths: one draw per batch of polygons sharing program, textures and lights, which
//   adds up to GlslLightsPerDraw lights to each of them (lightDraws), a batch reached by more
//   taking a further light draw per group of lights and one colour draw; the translucent
//   polygons are drawn as on the combiner paths.

#include <cstdint>

struct FrameCounters {
    uint32_t nodesVisited = 0;    // tree nodes the render walks entered
    uint32_t polygonsDrawn = 0;   // polygons drawn
    uint32_t lightPasses = 0;     // one per light drawn on a polygon
    uint32_t blackFills = 0;      // polygons no light reached
    uint32_t drawCalls = 0;       // glBegin/glEnd pairs and glDrawElements calls
    uint32_t lightDraws = 0;      // draws that add lights to the light sum
    uint32_t shadowMapsDrawn = 0; // lights' shadow cubes drawn (glsl_full with shadows)
    uint64_t stateCallsSent = 0;     // GL state calls the renderer's applies sent
    uint64_t stateCallsSkipped = 0;  // requested state the renderer's cache found already set

    void clear() { *this = FrameCounters{}; }
};
