#pragma once
// The lighting paths: the ways the lit world can be drawn, one back end each
// (lighting_backend.h), in one table in auto's order that gives each its name and whether
// auto may take it; and the choice among them, pure, so that it can be checked without GL.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class LightingBackend;

// The table's rows, in its order.
enum class LightingPath {
    Glsl,               // GLSL from static vertex buffers: the picture of the best combiner path, in few draws
    FragmentShader,     // GL_ATI_fragment_shader program: specular highlights where materials ask
    RegisterCombiners,  // the same program as GL_NV_register_combiners
    TextureEnv,         // texture-environment dot3 everywhere
    GlslFull,           // GLSL: diffuse and specular from the normal map on every surface
};
inline constexpr int LightingPathCount = 5;
inline constexpr std::array<LightingPath, LightingPathCount> allLightingPaths = {
    LightingPath::Glsl, LightingPath::FragmentShader, LightingPath::RegisterCombiners, LightingPath::TextureEnv,
    LightingPath::GlslFull};

struct LightingPathRow {
    LightingPath path;
    const char* name;  // what --lighting, Lighting = and the reports call it
    // False for a path that draws another picture rather than the same one faster.
    bool autoTakes;
    std::unique_ptr<LightingBackend> (*make)();
};
// Every path, in auto's order (render/lighting_table.cpp).
std::span<const LightingPathRow> lightingPathTable();

bool autoMayTake(LightingPath path);
// "glsl", "fragment_shader", ...; "unknown" for a value the table has no row for.
const char* lightingPathName(LightingPath path);
// "auto" and every path's name, "|" between them, for help texts and warnings.
const char* lightingPathChoices();

// What the user asked for: a path, or nullopt for auto.
using LightingRequest = std::optional<LightingPath>;
// "auto" or a path's name; hyphens count as underscores ("texture-env"), case is ignored.
// False for anything else (request untouched).
bool parseLightingRequest(std::string_view text, LightingRequest& request);

struct LightingSupport {
    bool usable = false;
    std::string reason;  // why it can or cannot run, e.g. "GL_ATI_fragment_shader not offered"
};
using LightingSupportTable = std::array<LightingSupport, LightingPathCount>;

struct LightingChoice {
    LightingPath path = LightingPath::TextureEnv;
    std::string reason;
    // A requested path the driver cannot do: path is then auto's choice, and refusal says
    // why the request failed ("register_combiners cannot run: GL_NV_register_combiners ...").
    bool requestRefused = false;
    std::string refusal;
};

// Whether a path can run, finding out the first time it is asked (the back end's probe,
// then its set-up).
using LightingTrial = std::function<LightingSupport(LightingPath path)>;

// The requested path when it can run; otherwise, and for auto, the first one in the table's
// order that auto may take and that can, each tried in turn (none beyond it is tried); the
// last that auto may take when none can (start-up has refused a driver without the
// extensions that one needs).
LightingChoice chooseLightingPath(const LightingRequest& request, const LightingTrial& trial);

// The path after current among those marked usable, in the table's order and round again
// (the demo's P key); current when no other is.
LightingPath nextLightingPath(LightingPath current, const LightingSupportTable& support);

// "Lighting path: texture_env (GL_ATI_fragment_shader not offered), OpenGL 4.5 compatibility
// context", the extension report's last line: the path, why, and the context it draws in
// (describeGlContext).
std::string lightingReportLine(const LightingChoice& choice, const std::string& context);
