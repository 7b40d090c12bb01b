/*
 * Turns a context kind into the ordered requests a window tries, and turns requests and their
 * failures into text for messages. The functions share no state and need no order of calls.
 */
#include "platform/gl_context_request.h"

#include "base/ascii_case.h"

namespace platform {

std::string describeContextRequest(const ContextRequest& request) {
    const std::string version = std::to_string(request.major) + "." + std::to_string(request.minor) + " or later";
    switch (request.profile) {
        case ContextProfile::Unspecified:
            return "OpenGL " + version + ", no profile named";
        case ContextProfile::Compatibility:
            return "OpenGL " + version + ", compatibility profile";
        case ContextProfile::Core:
            return "OpenGL " + version + ", core profile";
        case ContextProfile::Es:
            // ES leaves the switch for the return below it, so a value outside the enumerators is
            // also described as ES.
            break;
    }
    return "OpenGL ES " + version;
}

const char* contextKindName(ContextKind kind) {
    switch (kind) {
        case ContextKind::Compatibility:
            return "compatibility";
        case ContextKind::Core:
            return "core";
        case ContextKind::Es:
            break;
    }
    return "es";
}

std::optional<ContextKind> parseContextKind(std::string_view text) {
    // Matching against contextKindName keeps parsing and printing in step; a new kind must join
    // this list, or its name gives nullopt.
    for (const ContextKind kind : {ContextKind::Compatibility, ContextKind::Core, ContextKind::Es})
        if (equalsIgnoringAsciiCase(text, contextKindName(kind))) return kind;
    return std::nullopt;
}

std::vector<ContextRequest> compatibilityContextRequests() {
    // Order matters: GlWindow::create stops at the first request that gives a context, so 1.0
    // placed first would win even where 2.1 is available.
    return {{2, 1, ContextProfile::Compatibility}, {1, 0, ContextProfile::Unspecified}};
}

std::vector<ContextRequest> contextRequestsFor(ContextKind kind) {
    switch (kind) {
        case ContextKind::Compatibility:
            return compatibilityContextRequests();
        case ContextKind::Core:
            return {{3, 3, ContextProfile::Core}};
        case ContextKind::Es:
            break;
    }
    return {{3, 0, ContextProfile::Es}};
}

std::string describeFailedAttempts(const std::string& videoDriver, const std::vector<ContextAttempt>& attempts) {
    const std::string driver = "SDL's " + videoDriver + " video driver";
    // Happens when the config lists no contexts, since create records an attempt before trying
    // each request.
    if (attempts.empty()) return "no OpenGL context: none was asked of " + driver;
    std::string text = "no OpenGL context: " + driver + " refused each request:";
    for (const ContextAttempt& attempt : attempts)
        text += "\n  " + describeContextRequest(attempt.request) + ": " + attempt.error;
    return text;
}

}  // namespace platform
