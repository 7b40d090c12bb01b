#pragma once
// The settings of demo.ini, their defaults, and how they are read.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl_context_request.h"
#include "render/lighting_path.h"
#include "render/shadow_mode.h"

class TextTokenizer;

// demo.ini is a few hundred bytes; anything near this is not a settings file.
inline constexpr uint64_t MaxSettingsFileBytes = uint64_t(1) << 20;

struct Settings {
    int32_t width = 1024;
    int32_t height = 768;
    int32_t bitsPerPixel = 32;
    int32_t refreshRate = 85;
    bool fullscreen = true;  // StartupFullscreen; later: a full-screen mode is set
    float mouseSensitivity = 0.1f;
    bool invertMouse = true;
    bool demoMode = true;
    bool showFps = true;
    bool showInfo = false;
    bool showLights = false;
    bool coronas = true;
    bool playMusic = true;
    float brightness = 1.0f;  // the picture's scale before the overlay (app/brightness.h); - and = change it
    bool vsync = true;        // VSync: wait for the display's refresh (adaptively where the driver can)
    LightingRequest lighting;  // Lighting: auto (nullopt) or a path's name
    ShadowRequest shadows;     // Shadows: off, hard or soft; nullopt when not named (soft)
    // Context: the kind of OpenGL context asked for (the combiner paths need compatibility).
    platform::ContextKind context = platform::ContextKind::Compatibility;
};

// The largest Width and Height: the widest displays made (8K) fit, and so does what GL
// drivers commonly draw into; beyond it a frame asks for gigabytes (16384 x 16384 came to
// 3.9 GB and half a minute a frame on a software driver).
inline constexpr int32_t MaxWindowSide = 8192;
// The largest MouseSensibility, in degrees per pixel: ten degrees a pixel is
// already a turn in 36 pixels, and far larger values overflow the view's angles to infinity
// within a few moves.
inline constexpr float MaxMouseSensitivity = 10;

// Looks every key up once; an absent key keeps its default. A number is read as far as it
// goes (atoi's and atof's reading: 0 when the value starts with none). Values the program
// cannot use are brought within bounds: a Width or Height of 0 or less takes its default,
// one above MaxWindowSide becomes MaxWindowSide; a MouseSensibility that is not a finite
// number takes its default, one above MaxMouseSensitivity becomes MaxMouseSensitivity; a
// Brightness outside MinBrightness .. MaxBrightness takes the nearer of the two, one that is
// no number or not finite the default; a Lighting that names no path is auto, a Shadows that
// names no mode is not named (soft), a Context that names no kind compatibility. Each such
// change, and each number with anything written after it (up to a space or a ';' note) or
// value that is no number, adds one line to warnings (when given) naming the setting, what
// was written and what is used.
Settings readSettings(TextTokenizer& tokenizer, std::vector<std::string>* warnings = nullptr);
// One "Key = value" line per setting, in reading order (booleans as true/false).
std::string describeSettings(const Settings& settings);
