#pragma once
// The settings of demo.ini, their defaults, and how they are read.

#include <cstdint>
#include <string>
#include <vector>

#include "render/lighting_path.h"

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
    LightingRequest lighting;  // Lighting: auto (nullopt) or a path's name
};

// Looks every key up once; an absent key keeps its default, and so does a Width or Height
// of 0 or less. A value that cannot be used also keeps the default, with a line in warnings
// (when given) naming the setting.
Settings readSettings(TextTokenizer& tokenizer, std::vector<std::string>* warnings = nullptr);
// One "Key = value" line per setting, in reading order (booleans as true/false).
std::string describeSettings(const Settings& settings);
