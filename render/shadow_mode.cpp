/*
 * Turns shadow modes into their names and back, and steps through them in a cycle. Parsing
 * compares against the names that shadowModeName gives, so the two directions cannot disagree.
 */
#include "render/shadow_mode.h"

#include <array>
#include <cctype>

namespace {

constexpr std::array<ShadowMode, 3> modes = {ShadowMode::Off, ShadowMode::Hard, ShadowMode::Soft};

// Only text is lowered, so name must already be in lower case: "Soft" matches "soft".
bool sameName(std::string_view text, std::string_view name) {
    if (text.size() != name.size()) return false;
    // The cast matters because std::tolower is undefined for negative char values.
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != name[i]) return false;
    return true;
}

}  // namespace

const char* shadowModeName(ShadowMode mode) {
    switch (mode) {
    case ShadowMode::Off: return "off";
    case ShadowMode::Hard: return "hard";
    case ShadowMode::Soft: break;
    }
    return "soft";
}

const char* shadowModeChoices() { return "off|hard|soft"; }

bool parseShadowMode(std::string_view text, ShadowMode& mode) {
    for (const ShadowMode m : modes)
        if (sameName(text, shadowModeName(m))) {
            mode = m;
            return true;
        }
    return false;
}

ShadowMode nextShadowMode(ShadowMode mode) {
    switch (mode) {
    case ShadowMode::Off: return ShadowMode::Hard;
    case ShadowMode::Hard: return ShadowMode::Soft;
    case ShadowMode::Soft: break;
    }
    return ShadowMode::Off;
}
