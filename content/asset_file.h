#pragma once
// One generated file of the demo's content: where it goes and how its bytes are made.
// Every generator is deterministic: the same bytes on every run and machine.

#include <cstdint>
#include <string>
#include <vector>

struct AssetFile {
    std::string name;          // as given to `ppltool make-assets --only NAME`, e.g. "wood.dds"
    std::string relativePath;  // below OUTDIR, e.g. "Textures/wood.dds" or "run/demo.ini"
    std::vector<uint8_t> (*make)();
};
