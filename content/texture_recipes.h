#pragma once
// The demo's surface materials, one recipe each. Every recipe paints the colour map and the
// height map from the same numbers, so that the bumps follow the pattern. The textures tile:
// every pattern repeats exactly at the texture's edges.

#include "content/texture_paint.h"

namespace recipes {

paint::MaterialTextures woodPlanks();    // 256 x 256: horizontal boards, grain, knots, nails
paint::MaterialTextures brickFloor();    // 256 x 256: basket-weave bricks in mortar
paint::MaterialTextures fieldstone();    // 256 x 256: rounded stones in dark joints
paint::MaterialTextures rivetedMetal();  // 128 x 256: two brushed plates, rivets along the seams
paint::MaterialTextures roundLamp();     // 64 x 128: a caged round lamp on a screwed plate

}  // namespace recipes
