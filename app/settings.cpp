/*
 * Turns the tokens of demo.ini into a Settings and writes a Settings back as text, both from the
 * one table keys. readSettings first takes the table's values as they stand, noting what was
 * written in an array parallel to the table; it then brings unusable values within bounds, and
 * only after that composes the warnings, which can thus name the value in use. Lighting, Shadows
 * and Context hold names, so they stand outside the table and both functions handle them at their
 * end.
 */
#include "app/settings.h"

#include <algorithm>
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

// A row sets just the member pointer its kind selects and leaves the other two null. Kind and
// pointer must agree, since the code follows the pointer by kind without testing it.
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
int32_t toInteger(const char* text, size_t& used) {
    char* end = nullptr;
    // strtoll itself stops at the ends of long long, so a digit run of any length still lands in
    // the tests below: 99999999999 becomes 2147483647. Without digits end stays at text, which
    // makes used 0.
    const long long value = std::strtoll(text, &end, 10);
    used = size_t(end - text);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

float toReal(const char* text, size_t& used) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    used = size_t(end - text);
    return float(value);
}

// What the file gives for a value, for the warnings: its token and the tokens right after it,
// up to a space or a note (;), cut to a line's length, control bytes shown as '?'.
constexpr size_t MaxWrittenBytes = 64;
// Call it right after the findValue that filled value, before any other lookup: it reads on from
// the tokenizer's cursor and moves it. With a minus sign as a token of its own, Width = -5 arrives
// as "-", and the adjoining 5 is added here to give "-5".
std::string writtenValue(TextTokenizer& tokenizer, const char* value) {
    std::string text = value;
    char next[TextTokenizer::TokenBufferSize];
    size_t end = tokenizer.cursor();
    // The length is tested before a token is taken, so reading ends as soon as there is enough to
    // know that the text will be cut.
    while (text.size() <= MaxWrittenBytes && tokenizer.nextToken(next) && tokenizer.tokenStart() == end &&
           next[0] != ';') {
        text += next;
        end = tokenizer.cursor();
    }
    if (text.size() > MaxWrittenBytes) text = text.substr(0, MaxWrittenBytes) + "...";
    // The cast keeps bytes from 128 up, such as UTF-8 letters: as signed chars they would be
    // negative and count as control bytes.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return text;
}

// A numeric value as read: the number its token starts with (0 when it starts with none) and
// why a warning is due.
struct ReadValue {
    // Stays false for an absent key and for a Boolean one, so neither gets a warning from the loop
    // over the table.
    bool found = false;
    std::string written;
    bool number = false;    // it starts with a number
    std::string afterwards;  // written beyond the number
    std::vector<std::string> reasons;
};

}  // namespace

Settings readSettings(TextTokenizer& tokenizer, std::vector<std::string>* warnings) {
    Settings settings;
    char value[TextTokenizer::TokenBufferSize];
    ReadValue read[std::size(keys)];
    for (size_t i = 0; i < std::size(keys); ++i) {
        const Key& key = keys[i];
        if (key.kind == Kind::Boolean) {
            tokenizer.findBool(settings.*key.boolean, key.name);
            continue;
        }
        if (!tokenizer.findValue(value, key.name)) continue;
        size_t used = 0;
        if (key.kind == Kind::Integer)
            settings.*key.integer = toInteger(value, used);
        else
            settings.*key.real = toReal(value, used);
        ReadValue& r = read[i];
        r.found = true;
        r.written = writtenValue(tokenizer, value);
        r.number = used > 0;
        // used was counted in value, but written begins with the same characters, so the offset
        // holds in both: 800px has used 3 and leaves "px". The size test also keeps substr within
        // a text that was cut.
        if (r.number && used < r.written.size()) r.afterwards = r.written.substr(used);
    }
    // The search has no end test: name must be spelled exactly as in keys.
    const auto valueOf = [&](const char* name) -> ReadValue& {
        size_t i = 0;
        while (std::strcmp(keys[i].name, name) != 0) ++i;
        return read[i];
    };
    const Settings defaults;
    // A size of 0 or less (no number reads as 0) has no aspect ratio: the projection would
    // divide by zero.
    const auto keepSide = [&](const char* name, int32_t& side, int32_t fallback) {
        // Runs for an absent key too, whose default passes both tests unchanged.
        ReadValue& r = valueOf(name);
        if (side <= 0) {
            side = fallback;
            r.reasons.push_back("is not a size");
        } else if (side > MaxWindowSide) {
            side = MaxWindowSide;
            r.reasons.push_back("is more than the " + std::to_string(MaxWindowSide) + " pixels a side may have");
        }
    };
    keepSide("Width", settings.width, defaults.width);
    keepSide("Height", settings.height, defaults.height);
    // strtod reads "inf" and "nan" as words, and overflows long digit runs to infinity:
    // turned into camera angles, either would leave no picture at all. (The file cannot
    // give a negative number: a minus sign is a token of its own.)
    float& sensitivity = settings.mouseSensitivity;
    // This test has to come first, because NaN compares false with the maximum and would pass the
    // next one.
    if (!std::isfinite(sensitivity)) {
        sensitivity = defaults.mouseSensitivity;
        valueOf("MouseSensibility").reasons.push_back("is not a finite number");
    } else if (sensitivity > MaxMouseSensitivity) {
        sensitivity = MaxMouseSensitivity;
        valueOf("MouseSensibility")
            .reasons.push_back("is more than " + std::to_string(int(MaxMouseSensitivity)) + " degrees a pixel");
    }
    // Out of its range, the nearest end of it; no number at all, the default.
    float& brightness = settings.brightness;
    ReadValue& brightnessRead = valueOf("Brightness");
    // A word reads as 0, which the range test would raise to MinBrightness, so it is caught before
    // that. found is needed because number is false for an absent key as well.
    if (brightnessRead.found && !brightnessRead.number) {
        brightness = defaults.brightness;
        brightnessRead.reasons.push_back("is not a number");
    } else if (!std::isfinite(brightness)) {
        brightness = defaults.brightness;
        brightnessRead.reasons.push_back("is not a finite number");
    } else if (brightness < MinBrightness || brightness > MaxBrightness) {
        brightness = std::clamp(brightness, MinBrightness, MaxBrightness);
        // The text spells the range out, so it must change along with MinBrightness and
        // MaxBrightness.
        brightnessRead.reasons.push_back("is not between 0.5 and 3");
    }
    if (warnings) {
        for (size_t i = 0; i < std::size(keys); ++i) {
            ReadValue& r = read[i];
            if (!r.found) continue;
            // Goes in front of the reasons the bounds gave. Width = 9000px ends as: Width = 9000px
            // has "px" after its number and is more than the 8192 pixels a side may have: using
            // 8192.
            if (!r.afterwards.empty()) r.reasons.insert(r.reasons.begin(), "has \"" + r.afterwards + "\" after its number");
            // Added only when no bound has spoken: Width = abc already "is not a size", while Bpp
            // = abc gets this reason and ": using 0".
            if (!r.number && r.reasons.empty()) r.reasons.push_back("is not a number");
            if (r.reasons.empty()) continue;
            std::string line = std::string(keys[i].name) + " = " + r.written + " " + r.reasons[0];
            for (size_t k = 1; k < r.reasons.size(); ++k) line += " and " + r.reasons[k];
            char used[64];
            if (keys[i].kind == Kind::Integer)
                std::snprintf(used, sizeof used, ": using %d", int(settings.*keys[i].integer));
            else
                std::snprintf(used, sizeof used, ": using %g", double(settings.*keys[i].real));
            warnings->push_back(line + used);
        }
    }
    // The parse stands before the test of warnings, so the setting is taken whether or not the
    // caller wants a list.
    if (tokenizer.findValue(value, "Lighting") && !parseLightingRequest(value, settings.lighting) && warnings)
        warnings->push_back(std::string("Lighting = ") + writtenValue(tokenizer, value) + " is not one of " +
                            lightingPathChoices() + ": using auto");
    if (tokenizer.findValue(value, "Shadows")) {
        // Parsed into a local, so that an unknown name leaves settings.shadows unset rather than
        // set to the default mode.
        ShadowMode mode = DefaultShadowMode;
        if (parseShadowMode(value, mode))
            settings.shadows = mode;
        else if (warnings)
            warnings->push_back(std::string("Shadows = ") + writtenValue(tokenizer, value) + " is not one of " +
                                shadowModeChoices() + ": using " + shadowModeName(DefaultShadowMode));
    }
    if (tokenizer.findValue(value, "Context")) {
        if (const std::optional<platform::ContextKind> kind = platform::parseContextKind(value))
            settings.context = *kind;
        else if (warnings)
            warnings->push_back("Context = " + writtenValue(tokenizer, value) + " is not one of " +
                                platform::ContextKindChoices + ": using compatibility");
    }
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
                // %g keeps six significant digits, so 0.1f prints as 0.1 and not with the digits
                // its widening to double brings out.
                std::snprintf(line, sizeof line, "%s = %g\n", key.name, double(settings.*key.real));
                break;
            case Kind::Boolean:
                std::snprintf(line, sizeof line, "%s = %s\n", key.name, settings.*key.boolean ? "true" : "false");
                break;
        }
        text += line;
    }
    text += std::string("Lighting = ") + (settings.lighting ? lightingPathName(*settings.lighting) : "auto") + "\n";
    // shadowModeOf settles an unset request to a mode, so unlike Lighting, with its auto, this
    // line does not show that none was named.
    text += std::string("Shadows = ") + shadowModeName(shadowModeOf(settings.shadows)) + "\n";
    text += std::string("Context = ") + platform::contextKindName(settings.context) + "\n";
    return text;
}
