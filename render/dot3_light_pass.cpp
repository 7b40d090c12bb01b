// The texture-environment light pass: unit 0 the light-vector volume at the light's position
// seen from the vertex, unit 1 the normal map; Dot3NextUnit takes their dot product and
// ModulatePrimary multiplies it by the light's colour.

#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"
#include "render/light_pass.h"
#include "render/light_vertex.h"
#include "render/material_textures.h"
#include "world/light.h"
#include "world/polygon.h"

void Dot3LightPass::request(const SurfaceTextures& textures, Renderer& renderer) const {
    renderer.requestTextures(lightVectorVolume_, textures.normalMap);
    renderer.requestModes(Dot3NextUnit, ModulatePrimary);
}

void Dot3LightPass::draw(const Polygon& polygon, const Light& light, const Vec3&, Renderer& renderer) const {
    renderer.applyColour(light.colour.data());
    gl.glBegin(GL_TRIANGLE_FAN);
    for (const Vec3& v : polygon.vertices) {
        sendLightVolumeCoordinates(polygon, light, v);
        gl.glVertex3fv(v.data());
    }
    gl.glEnd();
}
