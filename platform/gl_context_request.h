#pragma once
// The kinds of OpenGL context a window may ask for, and the list a window tries in turn.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ContextProfile {
    // No profile and no version named: the driver's oldest way of making a context, which
    // gives whatever version it has, down to 1.x.
    Unspecified,
    Compatibility,
    Core,  // no fixed-function stages
    Es,    // OpenGL ES (what WebGL 2 is in the browser)
};

struct ContextRequest {
    int major = 1, minor = 0;
    ContextProfile profile = ContextProfile::Unspecified;
    friend bool operator==(const ContextRequest&, const ContextRequest&) = default;
};

// "OpenGL 2.1 or later, compatibility profile", "OpenGL 1.0 or later, no profile named",
// "OpenGL ES 3.0 or later".
std::string describeContextRequest(const ContextRequest& request);

// What the demo and the tools ask for (--context, Context =).
enum class ContextKind {
    Compatibility,  // the fixed-function stages beside GLSL: every lighting path
    Core,           // OpenGL 3.3 core profile: the GLSL paths only
    Es,             // OpenGL ES 3.0: the GLSL paths only
};
// "compatibility", "core", "es".
const char* contextKindName(ContextKind kind);
// One of those names, case ignored; nullopt for anything else.
std::optional<ContextKind> parseContextKind(std::string_view text);
// "compatibility|core|es", for help texts and warnings.
inline constexpr const char* ContextKindChoices = "compatibility|core|es";

// What the fixed-function and GLSL paths can draw with, best first: GL 2.1 in the
// compatibility profile (the GLSL paths' version, wherever the driver has it), then any
// version at all, for drivers older than 2.1 (the combiner paths need only 1.x with
// extensions).
std::vector<ContextRequest> compatibilityContextRequests();
// The requests of a kind: the list above, OpenGL 3.3 core, or OpenGL ES 3.0.
std::vector<ContextRequest> contextRequestsFor(ContextKind kind);

// One request a window tried: error is SDL's, empty for the one that gave the context.
struct ContextAttempt {
    ContextRequest request;
    std::string error;
};

// Why no context came: the video driver, then each request with SDL's error for it, a line each.
std::string describeFailedAttempts(const std::string& videoDriver, const std::vector<ContextAttempt>& attempts);

}  // namespace platform
