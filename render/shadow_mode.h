#pragma once
// Whether and how the lit world shows shadows: Shadows = in demo.ini, --shadows on the
// command line and the demo's H key. Only glsl_full draws them; the other paths draw the
// picture they always drew.

#include <optional>
#include <string_view>

enum class ShadowMode {
    Off,
    Hard,  // one comparison a light
    Soft,  // four taps a light, averaged
};

inline constexpr ShadowMode DefaultShadowMode = ShadowMode::Soft;

// "off", "hard", "soft".
const char* shadowModeName(ShadowMode mode);
// "off|hard|soft", for help texts and warnings.
const char* shadowModeChoices();
// A mode's name, case ignored; false for anything else (mode untouched).
bool parseShadowMode(std::string_view text, ShadowMode& mode);
// The next in the order off, hard, soft and round again (the H key).
ShadowMode nextShadowMode(ShadowMode mode);

// What the user asked for: a mode, or nullopt when nothing named one (the default, soft).
// A path that draws no shadows says so only when asked.
using ShadowRequest = std::optional<ShadowMode>;
inline ShadowMode shadowModeOf(const ShadowRequest& request) { return request.value_or(DefaultShadowMode); }
