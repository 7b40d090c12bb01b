#pragma once
// The lighting paths: the ways the lit world can draw its light passes, each named, and the
// choice among them. Pure: the driver's capabilities and the outcome of recording each
// path's program come in, so the whole choice can be checked without GL
// (lighting_setup.h asks the driver and records the programs).

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// In the order `auto` tries them; GlslFull last, which auto never takes (it draws another
// picture, not the same one faster).
enum class LightingPath {
    Glsl,               // GLSL from static vertex buffers: the picture of the best path below, in few draws
    FragmentShader,     // GL_ATI_fragment_shader program: specular highlights where materials ask
    RegisterCombiners,  // the same program as GL_NV_register_combiners
    TextureEnv,         // texture-environment dot3 everywhere
    GlslFull,           // GLSL: diffuse and specular from the normal map on every surface
};
inline constexpr int LightingPathCount = 5;
inline constexpr std::array<LightingPath, LightingPathCount> allLightingPaths = {
    LightingPath::Glsl, LightingPath::FragmentShader, LightingPath::RegisterCombiners, LightingPath::TextureEnv,
    LightingPath::GlslFull};

inline bool autoMayTake(LightingPath path) { return path != LightingPath::GlslFull; }
inline bool isGlslPath(LightingPath path) { return path == LightingPath::Glsl || path == LightingPath::GlslFull; }

// "glsl", "fragment_shader", "register_combiners", "texture_env", "glsl_full".
const char* lightingPathName(LightingPath path);
// "auto|glsl|glsl_full|fragment_shader|register_combiners|texture_env", for help texts and
// warnings.
const char* lightingPathChoices();

// What the user asked for: a path, or nullopt for auto.
using LightingRequest = std::optional<LightingPath>;
// "auto" or a path's name; hyphens count as underscores ("texture-env"), case is ignored.
// False for anything else (request untouched).
bool parseLightingRequest(std::string_view text, LightingRequest& request);

// The texture units the GLSL passes bind at once.
inline constexpr int GlslTextureUnits = 4;

// What the driver offers, as far as the paths care.
struct LightingCapabilities {
    bool glsl = false;               // the GL 2.0 table loaded (gfx/gl/gl2_core.h)
    std::string glslVersions;        // why it was not, or the versions it was loaded for
    int textureUnits = 0;            // the renderer's unit count
    bool fragmentShader = false;     // GL_ATI_fragment_shader with its entry points
    bool registerCombiners = false;  // GL_NV_register_combiners with its entry points
    int generalCombiners = 0;        // GL_MAX_GENERAL_COMBINERS_NV; asked only with the extension
};

// Records the program a path needs (the GLSL paths: compiles and links their programs);
// false when GL refused it, with why (GL's error, or the first line of the GLSL failure).
using LightingProgramRecorder = std::function<bool(LightingPath path, std::string& why)>;

struct LightingSupport {
    bool usable = false;
    std::string reason;  // why it can or cannot run, e.g. "GL_ATI_fragment_shader not offered"
};
using LightingSupportTable = std::array<LightingSupport, LightingPathCount>;

// Tries every path in order: the capability test, then recording its program. Programs are
// recorded in that order, so the first one recorded takes the first program slot.
LightingSupportTable probeLightingPaths(const LightingCapabilities& capabilities,
                                        const LightingProgramRecorder& record);

struct LightingChoice {
    LightingPath path = LightingPath::TextureEnv;
    std::string reason;
    // A requested path the driver cannot do: path is then auto's choice, and refusal says
    // why the request failed ("register_combiners needs GL_NV_register_combiners ...").
    bool requestRefused = false;
    std::string refusal;
};

// The requested path when it is usable; otherwise, and for auto, the first usable one that
// auto may take.
LightingChoice chooseLightingPath(const LightingRequest& request, const LightingSupportTable& support);

// The path after current among those that can run, in the names' order and round again
// (the demo's P key); current when no other can.
LightingPath nextLightingPath(LightingPath current, const LightingSupportTable& support);

// "Lighting path: texture_env (GL_ATI_fragment_shader not offered)", the extension report's
// last line.
std::string lightingReportLine(const LightingChoice& choice);
