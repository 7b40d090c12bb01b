#pragma once
// The shipped level file: the default plan, built and written as T3D text.

#include <cstdint>
#include <vector>

std::vector<uint8_t> makeLevelFile();
