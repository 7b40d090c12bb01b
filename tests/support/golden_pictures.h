#pragma once
// The golden pictures of the scene (tests/golden/): the views they show, how a capture is
// compared with them, and pictures derived from them with a known fault.
//
// The comparison allows what another build of the same driver may change (a level or two of
// rounding, a few pixels along an edge) and nothing a rendering fault changes: a pixel counts
// as different when one of its channels is off by more than ChannelTolerance, and a picture
// passes when at most MaxDifferentShare of its pixels are different (38 of 320 x 240) and the
// channels differ by at most MaxMeanDifference on average.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/load_image.h"
#include "tests/support/test_paths.h"

namespace golden {

inline constexpr int ChannelTolerance = 8;
inline constexpr double MaxDifferentShare = 0.0005;
inline constexpr double MaxMeanDifference = 1.0;

// One view of tests/golden/views.txt: NAME | ENVIRONMENT (- for none) | capture arguments.
struct View {
    std::string name, environment, arguments;
    std::string reference() const { return testing_paths::sourceDir() + "/tests/golden/" + name + ".png"; }
    // The word after option in the arguments, empty when it is not there; whether a flag is.
    std::string argument(const std::string& option) const {
        std::istringstream words(arguments);
        for (std::string word; words >> word;)
            if (word == option && words >> word) return word;
        return {};
    }
    bool hasFlag(const std::string& flag) const {
        std::istringstream words(arguments);
        for (std::string word; words >> word;)
            if (word == flag) return true;
        return false;
    }
};

inline std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

inline std::vector<View> views() {
    std::ifstream in(testing_paths::sourceDir() + "/tests/golden/views.txt");
    std::vector<View> list;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, environment, arguments;
        std::getline(fields, name, '|');
        std::getline(fields, environment, '|');
        std::getline(fields, arguments);
        environment = trimmed(environment);
        list.push_back({trimmed(name), environment == "-" ? "" : environment, trimmed(arguments)});
    }
    return list;
}

// The views' names, in file order, for tests that take every view.
inline std::vector<std::string> viewNames() {
    std::vector<std::string> names;
    for (const View& view : views()) names.push_back(view.name);
    return names;
}

inline const View* findView(const std::vector<View>& list, const std::string& name) {
    for (const View& view : list)
        if (view.name == name) return &view;
    return nullptr;
}

// An RGB picture, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool empty() const { return rgb.empty(); }
    uint8_t* at(int x, int y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// An RGB PNG; empty when the file is missing or not three components.
inline Picture readPicture(const std::string& path) {
    Image image;
    Picture picture;
    if (loadImage(path.c_str(), image) != ImageOk || image.components != 3) return picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgb.assign(image.pixels.data(), image.pixels.data() + size_t(image.width) * image.height * 3);
    return picture;
}

struct Difference {
    double differentShare = 1;  // share of the pixels off by more than the tolerance
    double meanAbsolute = 255;  // mean channel difference over the picture
    int largest = 255;          // largest channel difference
};

inline Difference compare(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height || a.empty() || b.empty()) return {};
    Difference d;
    size_t different = 0;
    double sum = 0;
    int largest = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int delta = std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c]));
            worst = std::max(worst, delta);
            sum += delta;
        }
        largest = std::max(largest, worst);
        if (worst > ChannelTolerance) ++different;
    }
    d.differentShare = double(different) / double(a.rgb.size() / 3);
    d.meanAbsolute = sum / double(a.rgb.size());
    d.largest = largest;
    return d;
}

inline bool matches(const Difference& d) {
    return d.differentShare <= MaxDifferentShare && d.meanAbsolute <= MaxMeanDifference;
}

inline std::string describe(const Difference& d) {
    std::ostringstream text;
    text << d.differentShare * 100 << " % of the pixels off by more than " << ChannelTolerance
         << " (allowed: " << MaxDifferentShare * 100 << " %), mean difference " << d.meanAbsolute << " (allowed: "
         << MaxMeanDifference << "), largest " << d.largest;
    return text.str();
}

// Derived faults.
inline Picture mirrored(Picture p) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width / 2; ++x) std::swap_ranges(p.at(x, y), p.at(x, y) + 3, p.at(p.width - 1 - x, y));
    return p;
}

// Every channel times factor, rounded.
inline Picture scaled(Picture p, double factor) {
    for (uint8_t& v : p.rgb) v = uint8_t(std::min(255.0, double(v) * factor + 0.5));
    return p;
}

}  // namespace golden
