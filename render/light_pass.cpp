#include "render/light_pass.h"

#include "world/polygon.h"

namespace {

// The combiner path whose passes a path draws its per-polygon passes with: itself, or for
// the GLSL paths the first combiner path auto would take.
LightingPath combinerPathOf(LightingPath path, const LightingPaths& paths) {
    if (!isGlslPath(path)) return path;
    for (const LightingPath combiner : {LightingPath::FragmentShader, LightingPath::RegisterCombiners})
        if (paths.usable(combiner)) return combiner;
    return LightingPath::TextureEnv;
}

}  // namespace

// Only the paths with a specular program have one recorded: the texture environment's is -1.
LightPasses::LightPasses(LightingPath path, const LightingPaths& paths, GlslWorld* glsl)
    : path_(path),
      specular_(paths.programOf(combinerPathOf(path, paths))),
      hasSpecular_(paths.programOf(combinerPathOf(path, paths)) >= 0),
      glsl_(isGlslPath(path) ? glsl : nullptr),
      glslPrograms_(paths.glsl) {}

const LightPass& LightPasses::forPolygon(const Polygon& polygon) const {
    if (hasSpecular_ && (polygon.flags & PolySpecular)) return specular_;
    return dot3LightPass();
}
