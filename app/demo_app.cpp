#include "app/demo_app.h"

#include <cstdio>

#include "platform/message_box.h"
#include "platform/quit_signals.h"

bool DemoApp::InitInstance() {
    std::string error;
    if (options_.still) {
        still_ = std::make_unique<StillFrame>(loop_, options_);
        if (still_->created()) return true;
        error = still_->creationError();
    } else {
        mainWindow_ = std::make_unique<MainFrame>(loop_, options_);
        if (mainWindow_->created()) return true;
        error = mainWindow_->creationError();
    }
    std::fprintf(stderr, "ppldemo: %s\n", error.c_str());
    // Started from a desktop, nobody sees the terminal. Without a display no box can show,
    // and the call returns at once.
    platform::showMessageBox(nullptr, StartFailureCaption, error);
    return false;
}

bool DemoApp::OnIdle(long) {
    if (still_)
        still_->renderFrame();
    else
        mainWindow_->renderFrame();
    return true;
}

int DemoApp::Run() {
    // A closed terminal or kill during a save (S, F12) lets the save finish, then closes.
    platform::catchQuitSignals();
    if (!InitInstance()) {
        // Gone before main returns, as on every other way out: the app itself is static.
        mainWindow_.reset();
        still_.reset();
        return 1;
    }
    // The loop may outlive this call (a frame loop that the caller's stack does not hold):
    // its idle call keeps to what this object owns.
    platform::WindowHandler& handler = still_ ? static_cast<platform::WindowHandler&>(*still_) : *mainWindow_;
    const int status = loop_.run(handler, [this] { OnIdle(idleCount_++); });
    mainWindow_.reset();
    still_.reset();
    return status;
}
