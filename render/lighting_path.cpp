/*
 * Turns a lighting name into a request, a request into a path that can run, and the outcome into
 * report text. Names and auto's order come from lightingPathTable(); what can run comes from the
 * caller, as a trial function or a support table. A request goes from parseLightingRequest to
 * chooseLightingPath, whose choice lightingReportLine prints.
 */
#include "render/lighting_path.h"

#include <algorithm>
#include <cctype>

namespace {

const LightingPathRow* rowOf(LightingPath path) {
    for (const LightingPathRow& row : lightingPathTable())
        if (row.path == path) return &row;
    return nullptr;
}

// Folds text only, so name must already be in lower case with underscores: "Texture-Env" matches
// "texture_env".
bool sameName(std::string_view text, std::string_view name) {
    if (text.size() != name.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] == '-' ? '_' : char(std::tolower(static_cast<unsigned char>(text[i])));
        if (c != name[i]) return false;
    }
    return true;
}

}  // namespace

bool autoMayTake(LightingPath path) {
    const LightingPathRow* row = rowOf(path);
    return row && row->autoTakes;
}

const char* lightingPathName(LightingPath path) {
    const LightingPathRow* row = rowOf(path);
    return row ? row->name : "unknown";
}

const char* lightingPathChoices() {
    // Built on the first call and kept for the life of the program, so the returned pointer stays
    // valid.
    static const std::string choices = [] {
        std::string text = "auto";
        for (const LightingPathRow& row : lightingPathTable()) text += std::string("|") + row.name;
        return text;
    }();
    return choices.c_str();
}

bool parseLightingRequest(std::string_view text, LightingRequest& request) {
    if (sameName(text, "auto")) {
        request = std::nullopt;
        return true;
    }
    for (const LightingPathRow& row : lightingPathTable())
        if (sameName(text, row.name)) {
            request = row.path;
            return true;
        }
    return false;
}

LightingChoice chooseLightingPath(const LightingRequest& request, const LightingTrial& trial) {
    LightingChoice choice;
    if (request) {
        const LightingSupport asked = trial(*request);
        if (asked.usable) {
            choice.path = *request;
            choice.reason = "requested; " + asked.reason;
            return choice;
        }
        // No return here: a refused request goes on to auto's search, with the refusal kept beside
        // its result.
        choice.requestRefused = true;
        choice.refusal = std::string(lightingPathName(*request)) + " cannot run: " + asked.reason;
    }
    // Auto: the first usable path; the reason is why each one before it could not run.
    std::string passedOver;
    for (const LightingPathRow& row : lightingPathTable()) {
        if (!row.autoTakes) continue;
        // Set before the trial, so that when every trial fails the last row auto may take is left
        // as the path.
        choice.path = row.path;
        const LightingSupport s = trial(row.path);
        if (s.usable) {
            // If glsl is refused and fragment_shader runs, the reason is glsl's, not
            // fragment_shader's own.
            choice.reason = passedOver.empty() ? s.reason : passedOver;
            return choice;
        }
        passedOver += (passedOver.empty() ? "" : "; ") + s.reason;
    }
    choice.reason = passedOver;
    return choice;
}

LightingPath nextLightingPath(LightingPath current, const LightingSupportTable& support) {
    const size_t at = size_t(std::find(allLightingPaths.begin(), allLightingPaths.end(), current) -
                             allLightingPaths.begin());
    // Stops short of a full turn, so current is not tested. From texture_env, index 3 of 5, the
    // steps look at 4, 0, 1 and 2; glsl_full counts here although auto skips it.
    for (size_t step = 1; step < allLightingPaths.size(); ++step) {
        const LightingPath next = allLightingPaths[(at + step) % allLightingPaths.size()];
        if (support[size_t(next)].usable) return next;
    }
    return current;
}

std::string lightingReportLine(const LightingChoice& choice, const std::string& context) {
    return std::string("Lighting path: ") + lightingPathName(choice.path) + " (" + choice.reason + "), " + context +
           "\n";
}
