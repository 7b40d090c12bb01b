#pragma once
// The kinds of OpenGL context a window may ask for, and the list a window tries in turn.

#include <string>
#include <vector>

namespace platform {

enum class ContextProfile {
    // No profile and no version named: the driver's oldest way of making a context, which
    // gives whatever version it has, down to 1.x.
    Unspecified,
    Compatibility,
};

struct ContextRequest {
    int major = 1, minor = 0;
    ContextProfile profile = ContextProfile::Unspecified;
    friend bool operator==(const ContextRequest&, const ContextRequest&) = default;
};

// "OpenGL 2.1 compatibility profile", "OpenGL 1.0 or later, no profile named".
std::string describeContextRequest(const ContextRequest& request);

// What the fixed-function and GLSL paths can draw with, best first: GL 2.1 in the
// compatibility profile (the GLSL paths' version, wherever the driver has it), then any
// version at all, for drivers older than 2.1 (the combiner paths need only 1.x with
// extensions).
std::vector<ContextRequest> compatibilityContextRequests();

// One request a window tried: error is SDL's, empty for the one that gave the context.
struct ContextAttempt {
    ContextRequest request;
    std::string error;
};

// Why no context came: the video driver, then each request with SDL's error for it, a line each.
std::string describeFailedAttempts(const std::string& videoDriver, const std::vector<ContextAttempt>& attempts);

}  // namespace platform
