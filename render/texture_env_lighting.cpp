// The texture-environment path: dot3 of the light-vector volume and the normal map on every
// surface, with only the extensions every driver the demo runs on must have.

#include "render/combiner_lighting.h"

namespace {

class TextureEnvLighting final : public CombinerLighting {
public:
    TextureEnvLighting() : CombinerLighting(nullptr, "texture-environment dot3", "") {}

    LightingSupport probe(const LightingDriver& driver) const override {
        const std::string missing = missingForDot3(driver);
        if (!missing.empty()) return {false, missing};
        return {true, "texture-environment dot3"};
    }
};

}  // namespace

std::unique_ptr<LightingBackend> makeTextureEnvLighting() { return std::make_unique<TextureEnvLighting>(); }
