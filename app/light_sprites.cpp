#include "app/light_sprites.h"

#include "app/camera_motion.h"
#include "render/view.h"

namespace {

// The same additive state for sprites and coronas, in the view's matrices.
QuadBatch additive(int texture, const View& view) {
    QuadBatch batch;
    batch.texture = texture;
    batch.source = batch.destination = GL_ONE;
    batch.projection = view.projection;
    batch.modelview = view.view;
    return batch;
}

}  // namespace

QuadBatch lightSpriteQuads(int spriteTexture, std::span<const Light> lights, bool showLights, const View& view) {
    QuadBatch batch = additive(spriteTexture, view);
    const CameraAxes axes = CameraAxes::fromView(view.view);
    // The wandering light always has its sprite.
    const size_t count = showLights ? lights.size() : std::min<size_t>(lights.size(), 1);
    for (const Light& light : lights.first(count))
        batch.quads.push_back(facingQuad(light.position, light.radius * 0.05f, axes.right, axes.up,
                                         {light.colour.x, light.colour.y, light.colour.z}));
    return batch;
}

QuadBatch coronaQuads(int coronaTexture, std::span<Light> lights, const View& view, double sceneTime,
                      const SightBlocked& blocked) {
    QuadBatch batch = additive(coronaTexture, view);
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
        // Small coronas are dimmed: nothing up to 20, the full colour from 120 (the colours
        // below 20, negative, are clamped to black as a vertex colour is).
        Vec4 colour = light.colour;
        if (size < 120) colour = (colour * 0.01f) * (size - 20);
        batch.quads.push_back(facingQuad(light.position, size, axes.right, axes.up, {colour.x, colour.y, colour.z}));
    }
    return batch;
}
