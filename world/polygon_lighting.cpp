// The passes that light a polygon per pixel.

#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/renderer.h"
#include "world/frame_counters.h"
#include "world/light.h"
#include "world/polygon.h"

namespace {

void drawWithColourCoordinates(const Polygon& polygon) {
    gl.glBegin(GL_TRIANGLE_FAN);
    for (const Vec3& v : polygon.vertices) {
        gl.glTexCoord2f(polygon.texS(v), polygon.texT(v));
        gl.glVertex3fv(v.data());
    }
    gl.glEnd();
}

void drawBlack(const Polygon& polygon, Renderer& renderer) {
    renderer.applyColour(0, 0, 0);
    gl.glBegin(GL_TRIANGLE_FAN);
    for (const Vec3& v : polygon.vertices) gl.glVertex3fv(v.data());
    gl.glEnd();
}

void requestFirstLightPass(const Polygon& polygon, Renderer& renderer) {
    if (polygon.flags & PolySpecular) {
        renderer.requestTextures(AttenuationVolumeTexture, polygon.bumpTexture, NormalizationCubeMapTexture);
        renderer.requestProgram(SpecularBumpProgram);
    } else {
        renderer.requestTextures(LightVectorVolumeTexture, polygon.bumpTexture);
        renderer.requestModes(Dot3NextUnit, ModulatePrimary);
    }
}

// One light's pass. Unit 0 gets the light's position seen from the vertex in tangent space,
// scaled so that the light's sphere fills the unit cube of the volume texture; unit 1 the bump
// map coordinates; on the specular path unit 2 the half-angle vector for the cube map.
void drawLightPass(const Polygon& polygon, const Light& light, const Vec3& eye, Renderer& renderer) {
    const Vec3& c = light.position;
    const Vec3& n = polygon.plane.normal;
    const double k = 0.5 / double(light.radius);
    const bool specular = polygon.flags & PolySpecular;
    renderer.applyColour(light.colour.data());
    gl.glBegin(GL_TRIANGLE_FAN);
    for (const Vec3& v : polygon.vertices) {
        const Vec3 w = c - v;
        glExtensions.glMultiTexCoord3fARB(GL_TEXTURE0_ARB, float(dotWide(w, polygon.texU) * k + 0.5),
                                          float(dotWide(w, polygon.texV) * k + 0.5),
                                          float(dotWide(w, n) * k + 0.5));
        glExtensions.glMultiTexCoord2fARB(GL_TEXTURE1_ARB, polygon.texS(v), polygon.texT(v));
        if (specular) {
            Vec3 toEye = eye - v, toLight = w;
            toEye.normalizeFast();
            toLight.normalizeFast();
            Vec3 half = toEye + toLight;
            half.normalizeFast();
            glExtensions.glMultiTexCoord3fARB(GL_TEXTURE2_ARB, dot(half, polygon.texU), dot(half, polygon.texV),
                                              dot(half, n));
        }
        gl.glVertex3fv(v.data());
    }
    gl.glEnd();
}

}  // namespace

void Polygon::drawLit(const Vec3& eye, Renderer& renderer, std::span<const Light> lights,
                      FrameCounters* counters) const {
    FrameCounters unused;
    FrameCounters& count = counters ? *counters : unused;
    ++count.polygonsDrawn;
    ++count.drawCalls;  // the final, black or unlit pass
    if (flags & PolyUnlit) {
        renderer.requestTextures(diffuseTexture);
        renderer.apply();
        renderer.applyColour(1, 1, 1);
        drawWithColourCoordinates(*this);
        return;
    }

    if (flags & PolyTranslucent) renderer.requestBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    uint32_t passes = 0;
    for (const Light& light : lights) {
        if (!isLitBy(light)) continue;
        if (passes == 0) {
            // The light passes only add colour; the final pass writes the depth.
            gl.glDepthMask(GL_FALSE);
            requestFirstLightPass(*this, renderer);
            renderer.apply();
        } else if (passes == 1) {
            renderer.applyBlend(GL_ONE_MINUS_DST_COLOR, GL_ONE);  // saturating add
        }
        drawLightPass(*this, light, eye, renderer);
        ++passes;
    }
    count.lightPasses += passes;
    count.drawCalls += passes;

    if (passes == 0) {
        // Nothing requested: every unit off, no program.
        renderer.apply();
        drawBlack(*this, renderer);
        ++count.blackFills;
        return;
    }
    gl.glDepthMask(GL_TRUE);
    // 2 x texture x light: a texel of 0.5 shows the light as it is.
    renderer.requestTextures(diffuseTexture);
    renderer.requestBlend(GL_DST_COLOR, GL_SRC_COLOR);
    renderer.apply();
    renderer.applyColour(1, 1, 1);
    drawWithColourCoordinates(*this);
}
