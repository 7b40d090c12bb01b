#include "tests/support/x_display.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/test_paths.h"

namespace {

// A dummy-driver screen with a handful of classic modes; the desktop starts at 1024x768.
const char* dummyConfig = R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
    Modeline "640x480" 25.18 640 656 752 800 480 490 492 525 -hsync -vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768" "800x600" "640x480"
        Virtual 1024 768
    EndSubSection
EndSection
)";

bool serverAnswers(const std::string& display) {
    return testing_paths::runCommand("DISPLAY=" + display + " xdpyinfo >/dev/null 2>&1") == 0;
}

// A display number nobody uses: no socket and no lock file.
int freeDisplayNumber() {
    for (int n = 20 + int(getpid() % 400);; ++n) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!std::filesystem::exists(lock) && !std::filesystem::exists(socket)) return n;
    }
}

}  // namespace

XDisplay::XDisplay(Server server) {
    dir_ = testing_paths::makeTempDir();
    const int number = freeDisplayNumber();
    const std::string display = ":" + std::to_string(number);
    std::vector<std::string> argv;
    if (server == Server::Xvfb) {
        argv = {"/usr/bin/Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
    } else {
        const std::string config = dir_ + "/dummy.conf";
        std::ofstream(config) << dummyConfig;
        argv = {"/usr/bin/Xorg", display, "-noreset", "-nolisten", "tcp", "-config", config, "-logfile",
                dir_ + "/xorg.log"};
    }
    if (!std::filesystem::exists(argv[0])) {
        error_ = argv[0] + " is not installed";
        return;
    }
    server_ = std::make_unique<ChildProcess>(argv, dir_, ChildProcess::Environment{}, dir_ + "/server.err");
    for (int i = 0; i < 200 && server_->running(); ++i) {
        if (serverAnswers(display)) {
            name_ = display;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = "the X server " + argv[0] + " did not start (see " + dir_ + ")";
    server_.reset();
}

XDisplay::~XDisplay() {
    server_.reset();
    if (ok()) std::filesystem::remove_all(dir_);
}

int XDisplay::run(const std::string& command, std::string* output) const {
    return testing_paths::runCommand("DISPLAY=" + name_ + " " + command, output);
}

std::string XDisplay::waitForWindow(const std::string& title, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string ids;
        if (run("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null", &ids) == 0 && !ids.empty())
            return ids.substr(0, ids.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}
