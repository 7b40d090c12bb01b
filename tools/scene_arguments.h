#pragma once
// Command-line values that capture and timedemo share.

#include <optional>
#include <string>

#include "platform/gl_context_request.h"
#include "render/lighting_path.h"
#include "render/shadow_mode.h"

// The run directory the build generates (build*/out/run).
const char* defaultRunDirectory();

// "WxH", each side 1 to 16384 pixels.
bool parseSize(const char* text, int& width, int& height);
// A whole number from low to high, digits only.
bool parseCount(const char* text, long low, long high, long& value);
// Finite numbers separated by commas, exactly count of them.
bool parseNumbers(const char* text, int count, double* values);

// Empty when dir is a folder; otherwise what is wrong with it.
std::string runDirectoryProblem(const std::string& dir);

// --shadows' value: off, hard or soft.
bool parseShadows(const char* text, ShadowRequest& shadows);
// The help lines of --shadows.
inline constexpr const char* ShadowsOptionHelp =
    "  --shadows MODE   off, hard or soft (four taps a light): whether the lights stop at\n"
    "                   walls; beats demo.ini's Shadows. Only glsl_full draws them; the\n"
    "                   mode drawn is said on standard error\n";

// --lighting's value: auto or a lighting path's name (hyphens or underscores).
bool parseLighting(const char* text, std::optional<LightingRequest>& lighting);
// The help lines of --lighting.
inline constexpr const char* LightingOptionHelp =
    "  --lighting PATH  how the lights are drawn: auto (the best the driver can do),\n"
    "                   glsl, glsl_full (diffuse and specular on every surface),\n"
    "                   fragment_shader, register_combiners or texture_env; beats demo.ini's\n"
    "                   Lighting. A path the driver cannot do fails the command\n";

// --context's value: compatibility, core or es.
bool parseContext(const char* text, std::optional<platform::ContextKind>& context);
// The help lines of --context.
inline constexpr const char* ContextOptionHelp =
    "  --context KIND   the OpenGL context asked for: compatibility (the default: every\n"
    "                   lighting path), core (OpenGL 3.3 core profile) or es (OpenGL ES\n"
    "                   3.0), where only the GLSL paths run; beats demo.ini's Context\n";
