/*
 * Works out which lighting paths the driver can run, picks one and words the reason.
 * probeLightingPaths fills a table with one entry per path, calling the recorder only after that
 * path's capability tests pass. chooseLightingPath and nextLightingPath then read that table
 * alone, so switching paths later records nothing. The reason strings built during probing are
 * carried into the choice and end up in the report line.
 */
#include "render/lighting_path.h"

#include <algorithm>
#include <cctype>

#include "gfx/specular_bump_program.h"

namespace {

struct PathNames {
    LightingPath path;
    const char* name;
    const char* extension;  // what the path needs beyond the required extensions, or null
};

// The texture_env row must stay fourth, because namesOf falls back to pathNames[3]. Names must be
// lower case with underscores, the form sameName folds the user's text into.
constexpr PathNames pathNames[] = {
    {LightingPath::Glsl, "glsl", nullptr},
    {LightingPath::FragmentShader, "fragment_shader", "GL_ATI_fragment_shader"},
    {LightingPath::RegisterCombiners, "register_combiners", "GL_NV_register_combiners"},
    {LightingPath::TextureEnv, "texture_env", nullptr},
    {LightingPath::GlslFull, "glsl_full", nullptr},
};

const PathNames& namesOf(LightingPath path) {
    for (const PathNames& names : pathNames)
        if (names.path == path) return names;
    return pathNames[3];
}

// Only text is folded, not name: "Texture-Env" matches "texture_env". The cast to unsigned char
// matters because tolower is undefined for negative char values.
bool sameName(std::string_view text, std::string_view name) {
    if (text.size() != name.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] == '-' ? '_' : char(std::tolower(static_cast<unsigned char>(text[i])));
        if (c != name[i]) return false;
    }
    return true;
}

// Only for paths whose row has an extension: a null one would be undefined behaviour in the
// std::string built here.
LightingSupport recorded(LightingPath path, const LightingProgramRecorder& record, const char* kind) {
    std::string why;
    if (record(path, why)) return {true, std::string(namesOf(path).extension) + " program recorded"};
    return {false, std::string(kind) + " program refused: " + why};
}

// The capability tests come first, so nothing is compiled for a driver that lacks the GL 2.0 table
// or has, say, 2 of the 4 units.
LightingSupport glslSupport(LightingPath path, const LightingCapabilities& caps, const LightingProgramRecorder& record) {
    if (!caps.glsl) return {false, "GLSL not offered: " + caps.glslVersions};
    if (caps.textureUnits < GlslTextureUnits)
        return {false, "GLSL needs " + std::to_string(GlslTextureUnits) + " texture units, the driver offers " +
                           std::to_string(caps.textureUnits)};
    std::string why;
    if (record(path, why)) return {true, "GLSL programs linked (" + caps.glslVersions + ")"};
    return {false, std::string(path == LightingPath::Glsl ? "GLSL" : "full-interaction GLSL") +
                       " program refused: " + why};
}

LightingSupport supportOf(LightingPath path, const LightingCapabilities& caps, const LightingProgramRecorder& record) {
    const std::string extension = namesOf(path).extension ? namesOf(path).extension : "";
    switch (path) {
    case LightingPath::Glsl:
    case LightingPath::GlslFull: return glslSupport(path, caps, record);
    case LightingPath::FragmentShader:
        if (!caps.fragmentShader) return {false, extension + " not offered"};
        return recorded(path, record, "fragment-shader");
    case LightingPath::RegisterCombiners:
        if (!caps.registerCombiners) return {false, extension + " not offered"};
        // Equality is refused too, as one general combiner more than the constant is needed: were
        // it 2, a driver offering 2 would fail and one offering 3 would pass.
        if (caps.generalCombiners <= SpecularBumpGeneralCombiners)
            return {false, extension + " offers " + std::to_string(caps.generalCombiners) + " general combiners, " +
                               std::to_string(SpecularBumpGeneralCombiners + 1) + " needed"};
        return recorded(path, record, "register-combiner");
    case LightingPath::TextureEnv: break;
    }
    // Start-up has already refused a driver without the required extensions.
    return {true, "texture-environment dot3"};
}

}  // namespace

const char* lightingPathName(LightingPath path) { return namesOf(path).name; }

const char* lightingPathChoices() { return "auto|glsl|glsl_full|fragment_shader|register_combiners|texture_env"; }

bool parseLightingRequest(std::string_view text, LightingRequest& request) {
    if (sameName(text, "auto")) {
        request = std::nullopt;
        return true;
    }
    for (const PathNames& names : pathNames)
        if (sameName(text, names.name)) {
            // Written only on a match, so a misspelt name leaves the caller's earlier request in
            // place.
            request = names.path;
            return true;
        }
    return false;
}

LightingSupportTable probeLightingPaths(const LightingCapabilities& capabilities,
                                        const LightingProgramRecorder& record) {
    LightingSupportTable table;
    // Slots go by enum value, not by the order of trying, so readers can index the table with the
    // path itself.
    for (const LightingPath path : allLightingPaths) table[size_t(path)] = supportOf(path, capabilities, record);
    return table;
}

LightingChoice chooseLightingPath(const LightingRequest& request, const LightingSupportTable& support) {
    LightingChoice choice;
    if (request) {
        const LightingSupport& asked = support[size_t(*request)];
        if (asked.usable) {
            choice.path = *request;
            choice.reason = "requested; " + asked.reason;
            return choice;
        }
        // No return here: the refusal is kept and the automatic choice below still fills in path
        // and reason.
        choice.requestRefused = true;
        choice.refusal = std::string(lightingPathName(*request)) + " cannot run: " + asked.reason;
    }
    // Auto: the first usable path; the reason is why each one before it could not run.
    std::string passedOver;
    for (const LightingPath path : allLightingPaths) {
        if (!autoMayTake(path)) continue;
        const LightingSupport& s = support[size_t(path)];
        if (s.usable) {
            choice.path = path;
            choice.reason = passedOver.empty() ? s.reason : passedOver;
            return choice;
        }
        // With Glsl and FragmentShader refused and RegisterCombiners usable, the reason becomes
        // the two refusals joined by "; ". If the first path is usable nothing is passed over, and
        // its own reason is given instead.
        passedOver += (passedOver.empty() ? "" : "; ") + s.reason;
    }
    // A table from probeLightingPaths never gets here, since supportOf reports TextureEnv usable
    // without a test; a table filled in otherwise can.
    choice.path = LightingPath::TextureEnv;
    choice.reason = passedOver;
    return choice;
}

LightingPath nextLightingPath(LightingPath current, const LightingSupportTable& support) {
    const size_t at = size_t(std::find(allLightingPaths.begin(), allLightingPaths.end(), current) -
                             allLightingPaths.begin());
    // Steps 1 to 4 visit each other path once, wrapping round: from GlslFull at 4, step 1 gives (4
    // + 1) % 5 = 0, Glsl. Unlike auto, this can land on GlslFull.
    for (size_t step = 1; step < allLightingPaths.size(); ++step) {
        const LightingPath next = allLightingPaths[(at + step) % allLightingPaths.size()];
        if (support[size_t(next)].usable) return next;
    }
    return current;
}

std::string lightingReportLine(const LightingChoice& choice) {
    return std::string("Lighting path: ") + lightingPathName(choice.path) + " (" + choice.reason + ")\n";
}
