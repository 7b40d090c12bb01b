/*
 * Starts an X server of its own, Xvfb or Xorg with the dummy driver, and runs commands against it.
 * The constructor gives the server the write end of a pipe, reads the display number from the
 * other end, then checks that the display answers; only then is name_ set. run and waitForWindow
 * build on name_, so they need a display that started. A failed start leaves a message in error_.
 */
#include "tests/support/x_display.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>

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

// Succeeds only when xdpyinfo connects and exits with 0; if it is not installed the shell returns
// 127, which counts as no answer.
bool serverAnswers(const std::string& display) {
    return testing_paths::runCommand("DISPLAY=" + display + " xdpyinfo >/dev/null 2>&1") == 0;
}

// Reads the display number the server writes to -displayfd once it is ready; -1 on timeout
// or when the server exits first. The server picks a free number itself, so tests that
// start servers at the same time never share one.
int readDisplayNumber(int fd, int timeoutMs) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 100 ms so the deadline is checked again; a timeout or an interrupted
        // poll just goes round once more.
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // End of file means that no process holds the write end any longer, so no number can
        // follow.
        if (got <= 0) return -1;
        text.append(buffer, size_t(got));
        // The newline marks the number as complete: if "1" and "2\n" arrive separately, stopping
        // early would give display 1 instead of 12.
        if (text.find('\n') != std::string::npos) return std::atoi(text.c_str());
    }
    return -1;
}

}  // namespace

XDisplay::XDisplay(Server server, const std::string& xvfbScreen) {
    dir_ = testing_paths::makeTempDir();
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "cannot make a pipe";
        return;
    }
    std::vector<std::string> argv;
    const std::string displayFd = std::to_string(fds[1]);
    if (server == Server::Xvfb) {
        argv = {"/usr/bin/Xvfb", "-displayfd", displayFd, "-screen", "0", xvfbScreen, "-nolisten", "tcp", "-noreset"};
    } else {
        const std::string config = dir_ + "/dummy.conf";
        // The temporary stream closes at the end of this statement, so the configuration is on
        // disk before the server starts.
        std::ofstream(config) << dummyConfig;
        argv = {"/usr/bin/Xorg", "-displayfd", displayFd, "-noreset", "-nolisten", "tcp", "-config", config,
                "-logfile", dir_ + "/xorg.log"};
    }
    if (!std::filesystem::exists(argv[0])) {
        error_ = argv[0] + " is not installed";
    } else {
        server_ = std::make_unique<ChildProcess>(argv, dir_, ChildProcess::Environment{}, dir_ + "/server.err");
    }
    // The parent's copy of the write end must go once the server has been launched; while it
    // stayed open, a server that died would never show as end of file.
    close(fds[1]);
    // Generous: a busy machine may take long to start a server.
    const int number = server_ ? readDisplayNumber(fds[0], 60000) : -1;
    close(fds[0]);
    if (!server_) return;
    const std::string display = ":" + std::to_string(number);
    if (number >= 0 && serverAnswers(display)) {
        name_ = display;
        return;
    }
    error_ = "the X server " + argv[0] + " did not start (see " + dir_ + ")";
    server_.reset();
}

XDisplay::~XDisplay() {
    // The server goes before its directory, which holds its log files. After a failed start the
    // directory stays, as error_ points to it.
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
        // The title is matched as a regular expression, anchored at both ends so that a longer
        // title containing it does not count. Of several matching windows, the first id printed is
        // returned.
        if (run("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null", &ids) == 0 && !ids.empty())
            return ids.substr(0, ids.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}
