#pragma once
// An X server of a test's own: Xvfb (one screen mode), or Xorg with the dummy video driver
// (many modes, real mode switches). Each test gets a free display number, so tests that
// send keys to "the focused window" can run in parallel.

#include <memory>
#include <string>

#include "tests/support/child_process.h"

class XDisplay {
public:
    enum class Server { Xvfb, XorgDummy };
    // xvfbScreen: Xvfb's one screen, WIDTHxHEIGHTxDEPTH (Xorg's dummy screen is fixed).
    explicit XDisplay(Server server = Server::Xvfb, const std::string& xvfbScreen = "1024x768x24");
    ~XDisplay();

    bool ok() const { return !name_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }  // e.g. ":12"
    // Runs a shell command with DISPLAY set to this server; returns its exit status.
    int run(const std::string& command, std::string* output = nullptr) const;
    // Polls for a visible window with exactly this title; its id, or empty after the timeout.
    std::string waitForWindow(const std::string& title, int timeoutMs) const;

private:
    std::string dir_;
    std::string name_;
    std::string error_;
    std::unique_ptr<ChildProcess> server_;
};
