/*
 * Turns the text of command-line options into values, returning false for text it does not accept.
 * The number parsers take the whole text or refuse it, and parseSize relies on parseCount for each
 * side. The lighting, shadows and context parsers wrap other modules' parsers and set the caller's
 * variable only on success.
 */
#include "tools/scene_arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

const char* defaultRunDirectory() { return PPL_DEFAULT_RUN_DIR; }

bool parseCount(const char* text, long low, long high, long& value) {
    // Nine digits at most, so the largest value, 999999999, fits even a 32-bit long and strtol
    // cannot overflow.
    if (!*text || std::strspn(text, "0123456789") != std::strlen(text) || std::strlen(text) > 9) return false;
    value = std::strtol(text, nullptr, 10);
    return value >= low && value <= high;
}

bool parseSize(const char* text, int& width, int& height) {
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    const std::string across(text, x);
    // Held in locals so that a bad height leaves the caller's width untouched too.
    long w = 0, h = 0;
    if (!parseCount(across.c_str(), 1, 16384, w) || !parseCount(x + 1, 1, 16384, h)) return false;
    width = int(w);
    height = int(h);
    return true;
}

bool parseNumbers(const char* text, int count, double* values) {
    const char* at = text;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        // strtod sets errno on a range error but never clears it, so an old ERANGE would be
        // mistaken for this number's.
        errno = 0;
        values[i] = std::strtod(at, &end);
        if (end == at || errno == ERANGE || !std::isfinite(values[i])) return false;
        // For a count of 3, "1,2,3" must show a comma, a comma and the end; "1,2" fails at its
        // end.
        if (*end != (i + 1 < count ? ',' : '\0')) return false;
        at = end + 1;
    }
    return true;
}

std::string runDirectoryProblem(const std::string& dir) {
    std::error_code code;
    if (std::filesystem::is_directory(dir, code)) return {};
    return std::filesystem::exists(dir, code) ? "not a folder: " + dir : "no run directory " + dir;
}

bool parseLighting(const char* text, std::optional<LightingRequest>& lighting) {
    LightingRequest request;
    if (!parseLightingRequest(text, request)) return false;
    lighting = request;
    return true;
}

bool parseShadows(const char* text, ShadowRequest& shadows) {
    ShadowMode mode = DefaultShadowMode;
    if (!parseShadowMode(text, mode)) return false;
    shadows = mode;
    return true;
}

bool parseContext(const char* text, std::optional<platform::ContextKind>& context) {
    const std::optional<platform::ContextKind> kind = platform::parseContextKind(text);
    if (!kind) return false;
    context = kind;
    return true;
}
