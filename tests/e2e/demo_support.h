#pragma once
// The real ppldemo on an X server of the test's own: its run directory, its window,
// screenshots of it and the keys sent to it.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "image/load_image.h"
#include "tests/support/child_process.h"
#include "tests/support/run_directory.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_pictures.h"
#include "tests/support/x_display.h"

namespace demo_e2e {

using namespace std::chrono_literals;

// Small and windowed, the way the tests look at it; settings not named take their defaults.
inline const std::string smallWindow = "StartupFullscreen = False\nWidth = 320\nHeight = 240\n";

class DemoRun {
public:
    // Starts ppldemo in a fresh copy of the run directory with demoIni as its settings (none
    // at all for nullopt) and the given command-line arguments. Sound goes to SDL's dummy
    // driver unless environment says otherwise. prepare changes the run directory before the
    // start. launcher, when given, starts the demo (the demo's path and arguments follow it).
    DemoRun(const XDisplay& display, const std::optional<std::string>& demoIni,
            ChildProcess::Environment environment = {},
            const std::function<void(const RunDirectory&)>& prepare = nullptr,
            const std::vector<std::string>& arguments = {}, const std::vector<std::string>& launcher = {})
        : files_(demoIni.value_or("")) {
        if (!demoIni) files_.remove("run/demo.ini");
        if (prepare) prepare(files_);
        environment.insert(environment.begin(), {{"DISPLAY", display.name()}, {"SDL_AUDIODRIVER", "dummy"}});
        std::vector<std::string> argv = launcher;
        argv.push_back(testing_paths::program("ppldemo"));
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        process_ = std::make_unique<ChildProcess>(argv, files_.run(), environment, files_.file("stderr.txt"));
    }
    const RunDirectory& files() const { return files_; }
    ChildProcess& process() { return *process_; }
    std::string errors() const {
        std::ifstream in(files_.file("stderr.txt"));
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    RunDirectory files_;
    std::unique_ptr<ChildProcess> process_;
};

// An RGB picture read back from a PNG screenshot.
struct Picture {
    Image image;
    bool ok() const { return !image.pixels.empty() && image.components >= 3; }
    int width() const { return int(image.width); }
    int height() const { return int(image.height); }
    const unsigned char* at(int x, int y) const {
        return image.pixels.data() + (size_t(y) * image.width + size_t(x)) * size_t(image.components);
    }
};

// Screenshots are kept for people to look at, in test-pictures/ of the build tree.
inline std::string screenshotPath(const std::string& name) { return testing_pictures::picturePath("demo-" + name); }

// The window's content as shown on the screen, written to file.
inline Picture screenshotTo(const XDisplay& display, const std::string& windowId, const std::string& file) {
    display.run("import -window " + windowId + " png:" + file + " 2>/dev/null");
    Picture picture;
    loadImage(file.c_str(), picture.image);
    return picture;
}

// The same, kept under its name for people to look at.
inline Picture screenshot(const XDisplay& display, const std::string& windowId, const std::string& name) {
    return screenshotTo(display, windowId, screenshotPath(name));
}

// Share of the pixels in the rectangle whose three channels all differ by more than
// tolerance between the two pictures.
inline double changedShare(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1, int tolerance = 8) {
    int changed = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++total) {
            const unsigned char *p = a.at(x, y), *q = b.at(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - int(q[c])) > tolerance) {
                    ++changed;
                    break;
                }
        }
    return total ? double(changed) / total : 0;
}

// Share of the pixels in the rectangle brighter than threshold in every channel.
inline double brightShare(const Picture& picture, int x0, int y0, int x1, int y1, int threshold) {
    int bright = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++total) {
            const unsigned char* p = picture.at(x, y);
            if (p[0] > threshold && p[1] > threshold && p[2] > threshold) ++bright;
        }
    return total ? double(bright) / total : 0;
}

inline double litShare(const Picture& picture) {
    int lit = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const unsigned char* p = picture.at(x, y);
            if (p[0] + p[1] + p[2] > 12) ++lit;
        }
    return double(lit) / (double(picture.width()) * picture.height());
}

// Waits until the window shows a drawn frame, then a little longer, so that the demo runs
// its message loop: focus changes before that reach it merged (in and out is no change).
inline bool waitForFrames(const XDisplay& display, const std::string& windowId) {
    // Tests run side by side: a file of each display's own.
    const std::string name = "ppl-frame-on-display" + display.name().substr(1) + ".png";
    const std::string file = (std::filesystem::temp_directory_path() / name).string();
    bool drawn = false;
    for (int i = 0; i < 300 && !drawn; ++i) {
        drawn = litShare(screenshotTo(display, windowId, file)) > 0.001;
        std::this_thread::sleep_for(drawn ? 500ms : 100ms);
    }
    std::filesystem::remove(file);
    return drawn;
}

// Waits until the window has the input focus (the demo takes it itself once it runs).
inline bool waitForFocus(const XDisplay& display, const std::string& windowId) {
    for (int i = 0; i < 100; ++i) {
        std::string focused;
        display.run("xdotool getwindowfocus 2>/dev/null", &focused);
        if (focused.substr(0, focused.find('\n')) == windowId) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Gives the input focus to the root window, as when the user turns to another program.
inline bool focusElsewhere(const XDisplay& display) {
    std::string info;
    display.run("xwininfo -root", &info);
    std::smatch root;
    if (!std::regex_search(info, root, std::regex("Window id: (0x[0-9a-f]+)"))) return false;
    return display.run("xdotool windowfocus " + std::string(root[1])) == 0;
}

// A launcher for DemoRun: the demo under a limit of blocks x 512 bytes a file (ulimit -f).
inline std::vector<std::string> underFileSizeLimit(int blocks) {
    return {"/bin/sh", "-c", "ulimit -f " + std::to_string(blocks) + " && exec \"$0\" \"$@\""};
}

// Polls the demo's standard error until it holds text; false after the deadline.
inline bool saysSoon(const DemoRun& demo, const std::string& text, std::chrono::milliseconds deadline = 30s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (demo.errors().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// What `ppltool path dump` says about a path file.
inline std::string pathDump(const std::string& file) {
    std::string out;
    testing_paths::runCommand(testing_paths::program("ppltool") + " path dump " + file + " 2>&1", &out);
    return out;
}

}  // namespace demo_e2e
