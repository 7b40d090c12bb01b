/*
 * Draws the lit world polygon by polygon through the fixed-function stages. A path's probe can ask
 * the two missing checks first; setUp() then stores pointers to the renderer, level and quad
 * drawer and builds the light passes, and drawPass() hands each visible polygon to
 * drawLitPolygon() with the light pass its material takes. drawPass() and quads() follow those
 * pointers without a test, so setUp() has to succeed before either is called.
 */
#include "render/combiner_lighting.h"

#include <GL/glext.h>

#include <cstdio>

#include "gfx/renderer.h"
#include "render/frame_counters.h"
#include "render/light_lookups.h"
#include "render/lit_polygon.h"
#include "render/material_textures.h"
#include "render/view.h"
#include "render/visibility.h"
#include "world/bsp_tree.h"

namespace {

// GL_NO_ERROR is what setUp() starts with, so it means the recorder failed without storing an
// error. Codes with no case of their own are shown in hex, such as "GL error 0x0503".
std::string glErrorName(GLenum error) {
    switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_NO_ERROR: return "not recorded";
    default: {
        char text[32];
        std::snprintf(text, sizeof text, "GL error 0x%04x", unsigned(error));
        return text;
    }
    }
}

}  // namespace

// Stops at the first thing lacking, so the text names one item even when several are missing.
std::string CombinerLighting::missingForDot3(const LightingDriver& driver) {
    if (!driver.fixedFunction) return "the combiner paths need the fixed-function stages of a compatibility context";
    if (!driver.multitexture) return "GL_ARB_multitexture not offered";
    if (driver.textureUnits < 2)
        return "the dot3 passes need 2 texture units, the driver offers " + std::to_string(driver.textureUnits);
    if (!driver.textureEnvCombine) return "GL_ARB_texture_env_combine not offered";
    if (!driver.textureEnvDot3) return "GL_ARB_texture_env_dot3 not offered (the dot3 passes' combine mode)";
    if (!driver.dot3OfTheNextUnit) return "neither GL_ARB_texture_env_crossbar nor GL_NV_texture_env_combine4 offered";
    if (!driver.texture3D) return "GL_EXT_texture3D not offered (the dot3 passes sample a light-vector volume)";
    return {};
}

// Covers only what comes on top of the dot3 needs, so a path with a specular program asks both: a
// driver with 2 units passes there and fails here.
std::string CombinerLighting::missingForSpecular(const LightingDriver& driver) {
    if (driver.textureUnits < 3)
        return "the specular passes need 3 texture units, the driver offers " + std::to_string(driver.textureUnits);
    if (!driver.cubeMap) return "GL_ARB_texture_cube_map not offered (the specular passes sample a cube map)";
    return {};
}

// Writes reason either way: what went wrong, or recorded_ on success. A failure in the specular
// part returns false with dot3_ already made, so go by the result and not by which members are
// filled.
bool CombinerLighting::setUp(LightingSetUp& context, std::string& reason) {
    renderer_ = &context.renderer();
    level_ = &context.level();
    quads_ = &context.fixedFunctionQuads();
    LightLookups& lookups = context.lookups();
    const int lightVectors = lookups.lightVectorVolume();
    if (lightVectors < 0) {
        reason = "the light-vector volume could not be made";
        return false;
    }
    dot3_.emplace(lightVectors);
    // A path without a recorder skips this block; specular_ stays empty and PolySpecular materials
    // are drawn with dot3 as well.
    if (record_) {
        GLenum error = GL_NO_ERROR;
        const int program = record_(*renderer_, error);
        if (program < 0) {
            reason = std::string(refusedAs_) + " program refused: " + glErrorName(error);
            return false;
        }
        const int attenuation = lookups.attenuationVolume(), cube = lookups.normalizationCubeMap();
        if (attenuation < 0 || cube < 0) {
            reason = "the specular passes' lookup textures could not be made";
            return false;
        }
        // Filled only once the program and both textures exist, because drawsSpecular() and
        // drawPass() take its presence as leave to use it.
        specular_.emplace(program, attenuation, cube);
    }
    reason = recorded_;
    return true;
}

void CombinerLighting::drawPass(int pass, const View& view, std::span<const Light> lights, FrameCounters& counters) {
    Renderer& renderer = *renderer_;
    const BspTree& tree = level_->tree;
    renderer.applyMatrices(view.projection, view.view);
    walkVisible(
        tree, pass, view.eye, view.frustum,
        [&](int n) {
            const Polygon& polygon = tree.polygonOf(n);
            // The cast gives both branches the base type, so the reference binds to the member
            // itself and nothing is copied.
            const LightPass& lightPass =
                specular_ && (polygon.flags & PolySpecular) ? static_cast<const LightPass&>(*specular_) : *dot3_;
            drawLitPolygon(polygon, level_->materials.of(polygon.material), view.eye, renderer, lights, lightPass,
                           counters);
        },
        counters.nodesVisited);
}
