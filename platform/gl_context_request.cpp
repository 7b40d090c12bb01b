#include "platform/gl_context_request.h"

namespace platform {

std::string describeContextRequest(const ContextRequest& request) {
    std::string text = "OpenGL " + std::to_string(request.major) + "." + std::to_string(request.minor) + " or later, ";
    switch (request.profile) {
        case ContextProfile::Unspecified:
            return text + "no profile named";
        case ContextProfile::Compatibility:
            return text + "compatibility profile";
    }
    return text;
}

std::vector<ContextRequest> compatibilityContextRequests() {
    return {{2, 1, ContextProfile::Compatibility}, {1, 0, ContextProfile::Unspecified}};
}

std::string describeFailedAttempts(const std::string& videoDriver, const std::vector<ContextAttempt>& attempts) {
    const std::string driver = "SDL's " + videoDriver + " video driver";
    if (attempts.empty()) return "no OpenGL context: none was asked of " + driver;
    std::string text = "no OpenGL context: " + driver + " refused each request:";
    for (const ContextAttempt& attempt : attempts)
        text += "\n  " + describeContextRequest(attempt.request) + ": " + attempt.error;
    return text;
}

}  // namespace platform
