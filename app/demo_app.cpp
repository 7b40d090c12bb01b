#include "app/demo_app.h"

#include <cstdio>

#include "platform/quit_signals.h"

bool DemoApp::InitInstance() {
    mainWindow_ = std::make_unique<MainFrame>(loop_, options_);
    if (mainWindow_->created()) return true;
    std::fprintf(stderr, "ppldemo: %s\n", mainWindow_->creationError().c_str());
    return false;
}

bool DemoApp::OnIdle(long) {
    mainWindow_->renderFrame();
    return true;
}

int DemoApp::Run() {
    // A closed terminal or kill during a save (S, F12) lets the save finish, then closes.
    platform::catchQuitSignals();
    if (!InitInstance()) return 1;
    long idleCount = 0;
    const int status = loop_.run(*mainWindow_, [&] { OnIdle(idleCount++); });
    mainWindow_.reset();
    return status;
}
