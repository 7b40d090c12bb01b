#include "render/light_pass.h"

#include "world/polygon.h"

LightPasses::LightPasses(LightingPath path, const LightingPaths& paths)
    : path_(path), specular_(paths.programOf(path)), hasSpecular_(false) {
    switch (path) {
    case LightingPath::FragmentShader:
    case LightingPath::RegisterCombiners: hasSpecular_ = paths.programOf(path) >= 0; break;
    case LightingPath::TextureEnv: break;
    }
}

const LightPass& LightPasses::forPolygon(const Polygon& polygon) const {
    if (hasSpecular_ && (polygon.flags & PolySpecular)) return specular_;
    return dot3LightPass();
}
