// The specular program's light pass: unit 0 the attenuation volume, unit 1 the normal map,
// unit 2 the normalization cube map looked up with the half-angle vector in tangent space.

#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/renderer.h"
#include "render/light_pass.h"
#include "render/light_vertex.h"
#include "render/material_textures.h"
#include "world/light.h"
#include "world/polygon.h"

void SpecularProgramLightPass::request(const SurfaceTextures& textures, Renderer& renderer) const {
    renderer.requestTextures(attenuationVolume_, textures.normalMap, normalizationCubeMap_);
    renderer.requestProgram(program_);
}

void SpecularProgramLightPass::draw(const Polygon& polygon, const Light& light, const Vec3& eye,
                                    Renderer& renderer) const {
    const Vec3& n = polygon.plane.normal;
    renderer.applyColour(light.colour.data());
    gl.glBegin(GL_TRIANGLE_FAN);
    for (const Vec3& v : polygon.vertices) {
        sendLightVolumeCoordinates(polygon, light, v);
        Vec3 toEye = eye - v, toLight = light.position - v;
        toEye.normalizeFast();
        toLight.normalizeFast();
        Vec3 half = toEye + toLight;
        half.normalizeFast();
        glExtensions.glMultiTexCoord3fARB(GL_TEXTURE2_ARB, dot(half, polygon.texU), dot(half, polygon.texV),
                                          dot(half, n));
        gl.glVertex3fv(v.data());
    }
    gl.glEnd();
}
