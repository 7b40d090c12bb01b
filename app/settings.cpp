/*
 * Turns the settings file's keys and values into a Settings and prints one back as text. One table
 * ties key names to the members they fill, and reading and printing both walk it, so an entry
 * added there is covered by both. Lighting has a type of its own and is handled apart, after the
 * table. Reading goes in order: values over the defaults, then bounds, then Lighting, with the
 * numbers' original text kept so that warnings can quote it.
 */
#include "app/settings.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "app/brightness.h"
#include "base/text_tokenizer.h"

namespace {

enum class Kind { Integer, Real, Boolean };

// Only the member pointer that belongs to kind is set; the others stay null, so code that switches
// on kind must use no other. The table fills the fields by position: a Real entry needs one
// nullptr before its pointer, a Boolean entry two.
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
    {"Brightness", Kind::Real, nullptr, &Settings::brightness},
    {"VSync", Kind::Boolean, nullptr, nullptr, &Settings::vsync},
};

// atoi's reading (leading digits, 0 when there are none) without its undefined behaviour
// on values beyond int32: those saturate.
int32_t toInteger(const char* text) {
    // strtoll stops at the ends of long long for still longer digit runs, so 99999999999999999999
    // arrives as LLONG_MAX and leaves as INT32_MAX.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

}  // namespace

Settings readSettings(TextTokenizer& tokenizer, std::vector<std::string>* warnings) {
    Settings settings;
    char value[TextTokenizer::TokenBufferSize];
    std::string written[std::size(keys)];  // each value as the file gives it, for the warnings
    for (size_t i = 0; i < std::size(keys); ++i) {
        const Key& key = keys[i];
        switch (key.kind) {
            case Kind::Integer:
                if (tokenizer.findValue(value, key.name)) {
                    settings.*key.integer = toInteger(value);
                    written[i] = value;
                }
                break;
            case Kind::Real:
                if (tokenizer.findValue(value, key.name)) {
                    settings.*key.real = float(std::atof(value));
                    written[i] = value;
                }
                break;
            case Kind::Boolean:
                // No text is kept in written here, as the bounds checks below warn about numbers
                // only.
                tokenizer.findBool(settings.*key.boolean, key.name);
                break;
        }
    }
    // name must be spelled exactly as in keys, since the search for its index stops only at a
    // match. used is the value after correction, so callers change the setting first and warn
    // second.
    const auto warn = [&](const char* name, const std::string& why, double used) {
        if (!warnings) return;
        size_t i = 0;
        while (std::strcmp(keys[i].name, name) != 0) ++i;
        char line[TextTokenizer::TokenBufferSize + 160];
        std::snprintf(line, sizeof line, "%s = %s %s: using %g", name, written[i].c_str(), why.c_str(), used);
        warnings->push_back(line);
    };
    const Settings defaults;
    // A size of 0 or less has no aspect ratio (the projection would divide by zero).
    const auto keepSide = [&](const char* name, int32_t& side, int32_t fallback) {
        // side refers to the member itself, so the message shows the new value: a Width of 0
        // becomes 1024, one of 20000 becomes 8192.
        if (side <= 0) {
            side = fallback;
            warn(name, "is not a size", side);
        } else if (side > MaxWindowSide) {
            side = MaxWindowSide;
            warn(name, "is more than the " + std::to_string(MaxWindowSide) + " pixels a side may have", side);
        }
    };
    keepSide("Width", settings.width, defaults.width);
    keepSide("Height", settings.height, defaults.height);
    // atof reads "inf" and "nan" as words, and overflows long digit runs to infinity: turned
    // into camera angles, either would leave no picture at all. (The file cannot give a
    // negative number: a minus sign is a token of its own.)
    float& sensitivity = settings.mouseSensitivity;
    // Tested before the upper bound, so that infinity takes the default 0.1 and not the maximum
    // 10. A nan would slip through the comparison below, which is false for it.
    if (!std::isfinite(sensitivity)) {
        sensitivity = defaults.mouseSensitivity;
        warn("MouseSensibility", "is not a finite number", sensitivity);
    } else if (sensitivity > MaxMouseSensitivity) {
        sensitivity = MaxMouseSensitivity;
        warn("MouseSensibility", "is more than " + std::to_string(int(MaxMouseSensitivity)) + " degrees a pixel",
             sensitivity);
    }
    float& brightness = settings.brightness;
    // Written as a negated range so that nan, for which both comparisons are false, is caught as
    // well.
    if (!(brightness >= MinBrightness && brightness <= MaxBrightness)) {
        brightness = defaults.brightness;
        warn("Brightness", "is not between 0.5 and 3", brightness);
    }
    // The order of the conditions matters: the value must be parsed even when the caller wants no
    // warnings, so warnings is tested last.
    if (tokenizer.findValue(value, "Lighting") && !parseLightingRequest(value, settings.lighting) && warnings)
        warnings->push_back(std::string("Lighting = ") + value + " is not one of " + lightingPathChoices() +
                            ": using auto");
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
    // Lighting has no entry in keys, so its line is added by hand, last as it is read last.
    text += std::string("Lighting = ") + (settings.lighting ? lightingPathName(*settings.lighting) : "auto") + "\n";
    return text;
}
