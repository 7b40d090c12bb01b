#pragma once
// The thirteen settings of demo.ini, their defaults, and how they are read.

#include <cstdint>
#include <string>

class TextTokenizer;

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
};

// Looks every key up once; an absent key keeps its default, and so does a Width or Height
// of 0 or less.
Settings readSettings(TextTokenizer& tokenizer);
// One "Key = value" line per setting, in reading order (booleans as true/false).
std::string describeSettings(const Settings& settings);
