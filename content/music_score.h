#pragma once
// The demo's music: "Raza", an original four-channel module about 92 seconds long that loops.

#include <cstdint>
#include <vector>

namespace music {

// The module file's bytes; empty if the score cannot be arranged (a fault in the score's text).
std::vector<uint8_t> razaModule();

}  // namespace music
