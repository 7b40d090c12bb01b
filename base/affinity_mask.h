#pragma once
// The cores the process may be scheduled on, as its affinity mask says (taskset and container
// runtimes narrow it); 0 when the system cannot tell.

unsigned affinityMaskCores();
