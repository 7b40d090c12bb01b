#pragma once
// The two glow sprites drawn additively over the scene, tinted by each light's colour:
// grey intensities on black, black at the borders so that repeat wrapping shows no seam.

#include "content/texture_image.h"

namespace recipes {

GreyImage pearlGlow();    // 128 x 128: a bright core in a soft round halo
GreyImage coronaRays();   // 256 x 256: a glow with a faint ring and many thin rays

}  // namespace recipes
