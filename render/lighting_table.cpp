// Every lighting path: a row each, in auto's order. A new path is a back end of its own file
// with its factory, a row here and its id in lighting_path.h.

#include <array>

#include "render/lighting_backend.h"
#include "render/lighting_path.h"

std::unique_ptr<LightingBackend> makeGlslLighting();
std::unique_ptr<LightingBackend> makeFragmentShaderLighting();
std::unique_ptr<LightingBackend> makeRegisterCombinerLighting();
std::unique_ptr<LightingBackend> makeTextureEnvLighting();
std::unique_ptr<LightingBackend> makeGlslFullLighting();

namespace {

constexpr std::array<LightingPathRow, LightingPathCount> rows = {{
    {LightingPath::Glsl, "glsl", true, makeGlslLighting},
    {LightingPath::FragmentShader, "fragment_shader", true, makeFragmentShaderLighting},
    {LightingPath::RegisterCombiners, "register_combiners", true, makeRegisterCombinerLighting},
    {LightingPath::TextureEnv, "texture_env", true, makeTextureEnvLighting},
    // Another picture, not the same one faster: only when asked for.
    {LightingPath::GlslFull, "glsl_full", false, makeGlslFullLighting},
}};

// Ids are the rows' places, so that a table of paths can be indexed by them.
constexpr bool idsAreTheRowsPlaces() {
    for (size_t i = 0; i < rows.size(); ++i)
        if (size_t(rows[i].path) != i || allLightingPaths[i] != rows[i].path) return false;
    return true;
}
static_assert(idsAreTheRowsPlaces());

}  // namespace

std::span<const LightingPathRow> lightingPathTable() { return rows; }
