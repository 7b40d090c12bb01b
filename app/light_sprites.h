#pragma once
// The lights drawn over the lit world: a camera-facing glow sprite per light, and a corona
// for every light that has one, sized by distance and angle and faded in and out as the
// level hides and shows it. Both are quads (render/quad_batch.h), which the lighting path
// draws its own way.

#include <functional>
#include <span>

#include "render/quad_batch.h"
#include "world/light.h"

struct View;

// Drawn with depth testing on, in view, facing its camera, added to the picture: light 0's
// sprite, or every light's when showLights is set, each in its light's colour.
QuadBatch lightSpriteQuads(int spriteTexture, std::span<const Light> lights, bool showLights, const View& view);

// True when the level hides `to` from `from`.
using SightBlocked = std::function<bool(const Vec3& from, const Vec3& to)>;

// Drawn with depth testing off, added likewise: every corona light, each first tested for
// sight from the view's eye, which records when it was last seen or hidden (the fades read
// those times).
QuadBatch coronaQuads(int coronaTexture, std::span<Light> lights, const View& view, double sceneTime,
                      const SightBlocked& blocked);
