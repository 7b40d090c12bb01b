#include "base/affinity_mask.h"

// For C libraries without sched_getaffinity (the browser's): the mask is unknown, and the
// caller counts the hardware threads instead.
unsigned affinityMaskCores() { return 0; }
