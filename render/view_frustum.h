#pragma once
// The frustum of the current frame, read back from GL: the frame updates the one instance
// right after setting its matrices, and the lit world's walk culls against it.

#include "world/frustum.h"

extern Frustum viewFrustum;

// Recomputes viewFrustum from the current GL projection and modelview matrices.
void updateViewFrustum();
