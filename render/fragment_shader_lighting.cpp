// The fragment-shader path: the specular program recorded through GL_ATI_fragment_shader
// for the materials that ask for it, dot3 for the rest.

#include "gfx/specular_bump_program.h"
#include "render/combiner_lighting.h"

namespace {

class FragmentShaderLighting final : public CombinerLighting {
public:
    FragmentShaderLighting()
        : CombinerLighting(recordFragmentShaderBumpProgram, "GL_ATI_fragment_shader program recorded",
                           "fragment-shader") {}

    LightingSupport probe(const LightingDriver& driver) const override {
        if (!driver.fixedFunction) return {false, missingForDot3(driver)};
        if (!driver.fragmentShader) return {false, "GL_ATI_fragment_shader not offered"};
        for (const std::string& missing : {missingForDot3(driver), missingForSpecular(driver)})
            if (!missing.empty()) return {false, missing};
        return {true, "GL_ATI_fragment_shader offered"};
    }
};

}  // namespace

std::unique_ptr<LightingBackend> makeFragmentShaderLighting() { return std::make_unique<FragmentShaderLighting>(); }
