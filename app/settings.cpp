#include "app/settings.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/text_tokenizer.h"

namespace {

enum class Kind { Integer, Real, Boolean };

struct Key {
    const char* name;
    Kind kind;
    int32_t Settings::*integer = nullptr;
    float Settings::*real = nullptr;
    bool Settings::*boolean = nullptr;
};

// In the order they are read.
const Key keys[] = {
    {"Width", Kind::Integer, &Settings::width},
    {"Height", Kind::Integer, &Settings::height},
    {"Bpp", Kind::Integer, &Settings::bitsPerPixel},
    {"Refresh", Kind::Integer, &Settings::refreshRate},
    {"StartupFullscreen", Kind::Boolean, nullptr, nullptr, &Settings::fullscreen},
    {"MouseSensibility", Kind::Real, nullptr, &Settings::mouseSensitivity},
    {"InvertMouse", Kind::Boolean, nullptr, nullptr, &Settings::invertMouse},
    {"DemoMode", Kind::Boolean, nullptr, nullptr, &Settings::demoMode},
    {"ShowFPS", Kind::Boolean, nullptr, nullptr, &Settings::showFps},
    {"ShowInfo", Kind::Boolean, nullptr, nullptr, &Settings::showInfo},
    {"ShowLights", Kind::Boolean, nullptr, nullptr, &Settings::showLights},
    {"Coronas", Kind::Boolean, nullptr, nullptr, &Settings::coronas},
    {"PlayMusic", Kind::Boolean, nullptr, nullptr, &Settings::playMusic},
};

// atoi's reading (leading digits, 0 when there are none) without its undefined behaviour
// on values beyond int32: those saturate.
int32_t toInteger(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

}  // namespace

Settings readSettings(TextTokenizer& tokenizer, std::vector<std::string>* warnings) {
    Settings settings;
    char value[TextTokenizer::TokenBufferSize];
    for (const Key& key : keys) {
        switch (key.kind) {
            case Kind::Integer:
                if (tokenizer.findValue(value, key.name)) settings.*key.integer = toInteger(value);
                break;
            case Kind::Real:
                if (tokenizer.findValue(value, key.name)) settings.*key.real = float(std::atof(value));
                break;
            case Kind::Boolean:
                tokenizer.findBool(settings.*key.boolean, key.name);
                break;
        }
    }
    // A size of 0 or less has no aspect ratio (the projection would divide by zero).
    const Settings defaults;
    if (settings.width <= 0) settings.width = defaults.width;
    if (settings.height <= 0) settings.height = defaults.height;
    // atof reads "inf" and "nan" as words, and overflows long digit runs to infinity: turned
    // into camera angles, either would leave no picture at all.
    if (!std::isfinite(settings.mouseSensitivity)) settings.mouseSensitivity = defaults.mouseSensitivity;
    if (tokenizer.findValue(value, "Lighting") && !parseLightingRequest(value, settings.lighting) && warnings)
        warnings->push_back(std::string("Lighting = ") + value + " is not one of " + lightingPathChoices() +
                            "; using auto");
    return settings;
}

std::string describeSettings(const Settings& settings) {
    std::string text;
    char line[320];
    for (const Key& key : keys) {
        switch (key.kind) {
            case Kind::Integer:
                std::snprintf(line, sizeof line, "%s = %d\n", key.name, int(settings.*key.integer));
                break;
            case Kind::Real:
                std::snprintf(line, sizeof line, "%s = %g\n", key.name, double(settings.*key.real));
                break;
            case Kind::Boolean:
                std::snprintf(line, sizeof line, "%s = %s\n", key.name, settings.*key.boolean ? "true" : "false");
                break;
        }
        text += line;
    }
    text += std::string("Lighting = ") + (settings.lighting ? lightingPathName(*settings.lighting) : "auto") + "\n";
    return text;
}
