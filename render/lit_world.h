#pragma once
// The lit level: the polygons a pass can show, each drawn with the lights that reach it.

#include <span>

class BspTree;
class LightPasses;
class Renderer;
struct FrameCounters;
struct Light;
struct View;

// Draws the tree as seen through view: pass 0 the opaque polygons near to far, pass 1 the
// translucent ones far to near (after pass 0, whose depth they are tested against). Adds
// what it sent to counters when given. The one place that dispatches on the path: the GLSL
// paths' pass 0 is their back end's (glsl_world.h), every other pass goes polygon by
// polygon through the light pass LightPasses picks, with the view's matrices loaded into
// the fixed-function stages.
void drawLitWorld(const BspTree& tree, int pass, const View& view, Renderer& renderer, std::span<const Light> lights,
                  const LightPasses& passes, FrameCounters* counters = nullptr);
