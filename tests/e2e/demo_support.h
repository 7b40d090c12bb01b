#pragma once
// The real ppldemo on an X server of the test's own: its run directory, its window,
// screenshots of it and the keys sent to it. Everything the demo does takes its own time,
// and more on a busy machine: the tests wait for a sign that it happened (a window, a frame
// shown, a file rewritten), each with a generous deadline, and say what they last saw.

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "image/load_image.h"
#include "tests/support/child_process.h"
#include "tests/support/poll.h"
#include "tests/support/run_directory.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_pictures.h"
#include "tests/support/x_display.h"

namespace demo_e2e {

using namespace std::chrono_literals;
using polling::Patience;
using polling::pollUntil;

// Small and windowed, the way the tests look at it; settings not named take their defaults.
inline const std::string smallWindow = "StartupFullscreen = False\nWidth = 320\nHeight = 240\n";

// The scene held at its start (scene time 0 in every frame): what a picture shows does not
// depend on when it is taken.
inline const std::vector<std::string> stillScene = {"--fixed-step", "0"};

// An RGB picture read back from a PNG screenshot.
struct Picture {
    Image image;
    bool ok() const { return !image.pixels.empty() && image.components >= 3; }
    int width() const { return int(image.width); }
    int height() const { return int(image.height); }
    const unsigned char* at(int x, int y) const {
        return image.pixels.data() + (size_t(y) * image.width + size_t(x)) * size_t(image.components);
    }
    bool same(const Picture& other) const {
        return image.width == other.image.width && image.height == other.image.height &&
               image.pixels.size() == other.image.pixels.size() &&
               std::memcmp(image.pixels.data(), other.image.pixels.data(), image.pixels.size()) == 0;
    }
};

// Screenshots are kept for people to look at, in test-pictures/ of the build tree.
inline std::string screenshotPath(const std::string& name) { return testing_pictures::picturePath("demo-" + name); }

// The window's content as shown on the screen, written to file; not ok() when none could be
// taken. import grabs the whole server while it waits for the window to be viewable, and a
// program that is mapping its window then waits on the grabbed server: both would wait for
// ever, so a shot that takes long is ended (which ends the grab) and the caller polls again.
inline Picture screenshotTo(const XDisplay& display, const std::string& windowId, const std::string& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    display.run("timeout -k 1 10 import -window " + windowId + " png:" + file + " 2>/dev/null");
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
    if (!a.ok() || !b.ok() || a.width() < x1 || b.width() < x1 || a.height() < y1 || b.height() < y1) return 0;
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
    if (!picture.ok() || picture.width() < x1 || picture.height() < y1) return 0;
    int bright = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++total) {
            const unsigned char* p = picture.at(x, y);
            if (p[0] > threshold && p[1] > threshold && p[2] > threshold) ++bright;
        }
    return total ? double(bright) / total : 0;
}

inline double litShare(const Picture& picture) {
    if (!picture.ok()) return 0;
    int lit = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const unsigned char* p = picture.at(x, y);
            if (p[0] + p[1] + p[2] > 12) ++lit;
        }
    return double(lit) / (double(picture.width()) * picture.height());
}

// Takes screenshots of the window into file until ok(picture) holds or the deadline passes;
// the last picture either way.
inline Picture waitForPictureIn(const XDisplay& display, const std::string& windowId, const std::string& file,
                                const std::function<bool(const Picture&)>& ok) {
    Picture picture;
    pollUntil([&] { return ok(picture = screenshotTo(display, windowId, file)); }, Patience, 50ms);
    return picture;
}

// The same, kept under name for people to look at.
inline Picture waitForPicture(const XDisplay& display, const std::string& windowId, const std::string& name,
                              const std::function<bool(const Picture&)>& ok) {
    return waitForPictureIn(display, windowId, screenshotPath(name), ok);
}

// A scratch file for the screenshots a test only looks at; tests run side by side, so each
// display has its own.
inline std::string scratchShot(const XDisplay& display, const std::string& what) {
    const std::string name = "ppl-" + what + "-on-display" + display.name().substr(1) + ".png";
    return (std::filesystem::temp_directory_path() / name).string();
}

// Waits until the window shows a drawn frame.
inline bool waitForFrames(const XDisplay& display, const std::string& windowId) {
    const std::string file = scratchShot(display, "first-frame");
    const Picture shown =
        waitForPictureIn(display, windowId, file, [](const Picture& p) { return litShare(p) > 0.001; });
    std::filesystem::remove(file);
    return litShare(shown) > 0.001;
}

// Waits until the window has shown `count` new frames, each different from the one before:
// the demo has run its message loop that often (it draws when no message waits), so it has
// handled whatever reached it before. Needs a scene that moves (not stillScene). seen
// tells how many it saw.
inline bool waitForNewFrames(const XDisplay& display, const std::string& windowId, int count, int* seen = nullptr) {
    const std::string file = scratchShot(display, "new-frame");
    Picture last = screenshotTo(display, windowId, file);
    int changes = 0;
    pollUntil(
        [&] {
            Picture now = screenshotTo(display, windowId, file);
            if (now.ok() && last.ok() && !now.same(last)) ++changes;
            if (now.ok()) last = std::move(now);
            return changes >= count;
        },
        Patience, 10ms);
    std::filesystem::remove(file);
    if (seen) *seen = changes;
    return changes >= count;
}

// A message box's window, found by its title (xdotool's search does not find SDL's boxes);
// empty when none shows before the deadline.
inline std::string boxWindow(const XDisplay& display, const std::string& title) {
    std::string id;
    pollUntil(
        [&] {
            display.run("xwininfo -root -tree | awk '/\"" + title + "\"/{print $1; exit}'", &id);
            return !id.empty();
        },
        Patience, 100ms);
    return id.substr(0, id.find('\n'));
}

// The window that has the input focus, as xdotool names it.
inline std::string focusedWindow(const XDisplay& display) {
    std::string focused;
    display.run("xdotool getwindowfocus 2>/dev/null", &focused);
    return focused.substr(0, focused.find('\n'));
}

// Waits until the window has the input focus (the demo takes it itself once it runs).
inline bool waitForFocus(const XDisplay& display, const std::string& windowId) {
    return pollUntil([&] { return focusedWindow(display) == windowId; });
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

// What `ppltool path dump` says about a path file.
inline std::string pathDump(const std::string& file) {
    std::string out;
    testing_paths::runCommand(testing_paths::program("ppltool") + " path dump " + file + " 2>&1", &out);
    return out;
}

// Which file stands at path: every save replaces the file by a new one (a new inode), so
// another number means another save. 0 when there is none.
inline ino_t fileIdentity(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Waits until path names a file other than `before` (any file when before is 0).
inline bool waitForNewFile(const std::string& path, ino_t before) {
    return pollUntil([&] {
        const ino_t now = fileIdentity(path);
        return now != 0 && now != before;
    });
}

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
        : display_(display), files_(demoIni.value_or("")) {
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
    // What the demo was doing, for failure messages: its state and what it said.
    std::string seen() { return "the demo " + process_->state() + "; its standard error:\n" + errors(); }

    // Waits for the demo's window to be shown and to take the input focus, as the demo does
    // itself: the keys a test sends go to the focused window; and, unless loaded is false,
    // for the scene to be loaded (the demo names its lighting path then), since keys sent
    // during a long load mean something else. Its id, or empty.
    std::string window(bool loaded = true) {
        std::string id;
        pollUntil([&] { return !(id = display_.waitForWindow("OpenGL", 100)).empty() || !process_->running(); });
        if (id.empty() || !waitForFocus(display_, id)) return {};
        if (loaded && !pollUntil([&] {
                return errors().find("ppldemo: lighting path ") != std::string::npos || !process_->running();
            }))
            return {};
        return id;
    }

    void key(const std::string& keys) const { display_.run("xdotool key " + keys); }

    // Saves the camera path (S) and waits until the file is new: proof that the demo still
    // runs and has handled every input sent before. False when it ended or the deadline
    // passed.
    bool handledEverythingSent() {
        const std::string path = files_.file("run/path.pth");
        const ino_t before = fileIdentity(path);
        key("s");
        return pollUntil([&] {
            const ino_t now = fileIdentity(path);
            return (now != 0 && now != before) || !process_->running();
        }) && process_->running();
    }

    // Escape leaves mouse look in a window, the next one (or the first in full screen) ends
    // the demo; true when it exits with status 0.
    bool quit(bool inMouseLook = true) {
        if (inMouseLook) key("Escape");
        key("Escape");
        return process_->waitFor(Patience) == std::optional<int>(0);
    }

private:
    const XDisplay& display_;
    RunDirectory files_;
    std::unique_ptr<ChildProcess> process_;
};

// Polls the demo's standard error until it holds text; false after the deadline.
inline bool saysSoon(const DemoRun& demo, const std::string& text, std::chrono::milliseconds deadline = Patience) {
    return pollUntil([&] { return demo.errors().find(text) != std::string::npos; }, deadline);
}

}  // namespace demo_e2e
