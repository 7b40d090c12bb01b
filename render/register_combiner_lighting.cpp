// The register-combiner path: the fragment-shader path's program recorded through
// GL_NV_register_combiners, which needs more general combiners than some drivers offer.

#include "gfx/specular_bump_program.h"
#include "render/combiner_lighting.h"

namespace {

// Supplies the recording function and the names for messages; what this class adds itself is the
// probe.
class RegisterCombinerLighting final : public CombinerLighting {
public:
    RegisterCombinerLighting()
        : CombinerLighting(recordRegisterCombinerBumpProgram, "GL_NV_register_combiners program recorded",
                           "register-combiner") {}

    // Checks run in order and the first one unmet gives the reason, so a driver lacking several
    // things reports just one. The extension is tested before its combiner count, so a driver
    // without it is told that and not a number.
    LightingSupport probe(const LightingDriver& driver) const override {
        if (!driver.fixedFunction) return {false, missingForDot3(driver)};
        if (!driver.registerCombiners) return {false, "GL_NV_register_combiners not offered"};
        if (driver.generalCombiners <= SpecularBumpGeneralCombiners)
            return {false, "GL_NV_register_combiners offers " + std::to_string(driver.generalCombiners) +
                               " general combiners, " + std::to_string(SpecularBumpGeneralCombiners + 1) + " needed"};
        // An empty string means nothing is missing. Dot3 comes first, so its reason wins when the
        // specular needs are unmet too.
        for (const std::string& missing : {missingForDot3(driver), missingForSpecular(driver)})
            if (!missing.empty()) return {false, missing};
        return {true, "GL_NV_register_combiners offered"};
    }
};

}  // namespace

std::unique_ptr<LightingBackend> makeRegisterCombinerLighting() {
    return std::make_unique<RegisterCombinerLighting>();
}
