#pragma once
// The lights drawn over the lit world: a camera-facing glow sprite per light, and a corona
// for every light that has one, sized by distance and angle and faded in and out as the
// level hides and shows it.

#include <functional>
#include <span>

#include "world/light.h"

class Renderer;
struct View;

// With depth testing on, in view, facing its camera: light 0's sprite, or every light's when
// showLights is set.
void drawLightSprites(Renderer& renderer, int spriteTexture, std::span<const Light> lights, bool showLights,
                      const View& view);

// True when the level hides `to` from `from`.
using SightBlocked = std::function<bool(const Vec3& from, const Vec3& to)>;

// With depth testing off: every corona light, each first tested for sight from the view's
// eye, which records when it was last seen or hidden (the fades read those times).
void drawCoronas(Renderer& renderer, int coronaTexture, std::span<Light> lights, const View& view, double sceneTime,
                 const SightBlocked& blocked);
