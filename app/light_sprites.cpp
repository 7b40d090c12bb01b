#include "app/light_sprites.h"

#include "app/camera_motion.h"
#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"
#include "render/view.h"

namespace {

// The same additive state for sprites and coronas, in the view's matrices; everything else
// at the renderer's defaults.
void useAdditive(Renderer& renderer, int texture, const View& view) {
    renderer.requestTextures(texture);
    renderer.requestBlend(GL_ONE, GL_ONE);
    renderer.apply();
    renderer.applyMatrices(view.projection, view.view);
}

// A square of half-size s around centre, facing the camera.
void drawFacingQuad(const Vec3& centre, float s, const CameraAxes& axes) {
    const Vec3 right = axes.right * s, up = axes.up * s;
    const Vec3 corners[4] = {centre - right - up, centre + right - up, centre + right + up, centre - right + up};
    constexpr float texCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    gl.glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        gl.glTexCoord2f(texCoords[i][0], texCoords[i][1]);
        gl.glVertex3f(corners[i].x, corners[i].y, corners[i].z);
    }
    gl.glEnd();
}

}  // namespace

void drawLightSprites(Renderer& renderer, int spriteTexture, std::span<const Light> lights, bool showLights,
                      const View& view) {
    useAdditive(renderer, spriteTexture, view);
    const CameraAxes axes = CameraAxes::fromView(view.view);
    // The wandering light always has its sprite.
    const size_t count = showLights ? lights.size() : std::min<size_t>(lights.size(), 1);
    for (const Light& light : lights.first(count)) {
        renderer.applyColour(light.colour.x, light.colour.y, light.colour.z);
        drawFacingQuad(light.position, light.radius * 0.05f, axes);
    }
}

void drawCoronas(Renderer& renderer, int coronaTexture, std::span<Light> lights, const View& view, double sceneTime,
                 const SightBlocked& blocked) {
    useAdditive(renderer, coronaTexture, view);
    const CameraAxes axes = CameraAxes::fromView(view.view);
    const Vec3& eye = view.eye;
    for (Light& light : lights) {
        if (!light.hasCorona) continue;
        if (blocked(eye, light.position))
            light.lastHiddenTime = sceneTime;
        else
            light.lastVisibleTime = sceneTime;
        const float size = light.coronaSize(eye, sceneTime);
        if (!(size > 0)) continue;
        // Small coronas are dimmed: nothing up to 20, the full colour from 120 (GL clamps
        // the negative colours below 20 to black).
        Vec4 colour = light.colour;
        if (size < 120) colour = (colour * 0.01f) * (size - 20);
        renderer.applyColour(colour.x, colour.y, colour.z);
        drawFacingQuad(light.position, size, axes);
    }
}
