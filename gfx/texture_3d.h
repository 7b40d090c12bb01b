#pragma once
// A volume texture filled by one of the lookup generators; one level, no mip levels.

#include "gfx/texture.h"
#include "image/image.h"

class Texture3D : public Texture {
public:
    Texture3D();

    // Luminance falloff from the centre, edge size (1 to MaxLookupVolumeSide).
    bool generateAttenuationVolume(int size);
    // Falloff-scaled directions from the centre as RGB, edge size (1 to MaxLookupVolumeSide).
    bool generateLightVectorVolume(int size);
    // Needs the 3D entry point of the registry; without it nothing is sent.
    bool upload() override;

    bool hasTexels() const { return !pixels_.empty(); }

private:
    bool allocateVolume(int size, int components);

    PixelBuffer pixels_;
};
