#pragma once
// The shipped demo.ini: every setting on its own line with a note, windowed by default.

#include <cstdint>
#include <vector>

std::vector<uint8_t> makeSettingsFile();
