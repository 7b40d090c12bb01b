/*
 * Makes each lookup texture at its first request and keeps the renderer's index for later ones. A
 * failure is kept too: -1 differs from NotMade, so it is not tried again.
 */
#include "render/light_lookups.h"

#include "gfx/gl/gl_dialect.h"
#include "gfx/renderer.h"

namespace {

// The index is tested first, so upload never sees a negative one.
int uploaded(Renderer& renderer, int index) { return index >= 0 && renderer.upload(index) ? index : -1; }

}  // namespace

int LightLookups::normalizationCubeMap() {
    if (cube_ == NotMade)
        cube_ = uploaded(renderer_, glDialect.filtersCubeMapsAcrossFaces() ? renderer_.addNormalizationLayers(32)
                                                                           : renderer_.addNormalizationCubeMap(32));
    return cube_;
}

int LightLookups::attenuationVolume() {
    if (attenuation_ == NotMade) attenuation_ = uploaded(renderer_, renderer_.addAttenuationVolume(32));
    return attenuation_;
}

int LightLookups::lightVectorVolume() {
    if (lightVector_ == NotMade) lightVector_ = uploaded(renderer_, renderer_.addLightVectorVolume(64));
    return lightVector_;
}
