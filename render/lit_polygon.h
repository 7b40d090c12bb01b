#pragma once
// One polygon of the lit world: an additive pass per light that reaches it and a final pass
// that multiplies the sum by the colour texture; black when no light reaches it, the colour
// texture alone when unlit.

#include <span>

#include "base/vector_math.h"

class LightPass;
class Renderer;
struct FrameCounters;
struct Light;
struct Polygon;

// lightPass draws the light passes (LightPasses::forPolygon picks it).
void drawLitPolygon(const Polygon& polygon, const Vec3& eye, Renderer& renderer, std::span<const Light> lights,
                    const LightPass& lightPass, FrameCounters& counters);
