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
struct SurfaceTextures;

// textures are the polygon's material's; lightPass draws the light passes (the path's back
// end picks it).
void drawLitPolygon(const Polygon& polygon, const SurfaceTextures& textures, const Vec3& eye, Renderer& renderer,
                    std::span<const Light> lights, const LightPass& lightPass, FrameCounters& counters);
