#include <emscripten/emscripten.h>

#include "platform/message_loop.h"
#include "platform/web/browser_events.h"
#include "platform/web/page.h"
#include "platform/web/web_window_impl.h"

namespace platform {

namespace {

// What the frame loop runs, kept apart from the caller's stack: run() never returns in the
// browser, and whatever its callers held in their own frames below main's is not theirs
// once the frame loop has started.
struct FrameLoop {
    const bool* running;  // the loop's own flag, false after quit()
    WindowHandler* handler;
    std::function<void()> idle;
    bool drawn = false;
};

}  // namespace

// The frame loop's turn, once per display refresh (requestAnimationFrame): posted messages,
// then a frame, unless the page is hidden or its context is lost (no frame is shown then).
static void frameLoopTurn(void* argument) {
    FrameLoop& frame = *static_cast<FrameLoop*>(argument);
    web::BrowserEvents& events = web::browserEvents();
    web::fitCanvasToPage();
    events.dispatchQueued(*frame.handler);
    if (!*frame.running || events.pageHidden() || events.contextLost()) return;
    frame.idle();
    if (!frame.drawn && *frame.running && !web::loadUnderWay() && web::swapsSoFar() > 0) {
        frame.drawn = true;
        page::setStatus("");
        page::setState("drawn");
    }
}

int MessageLoop::run(WindowHandler& handler, const std::function<void()>& idle) {
    running_ = true;
    web::browserEvents().attach(&handler);
    // Never freed: the loop lasts as long as the page.
    auto* frame = new FrameLoop{&running_, &handler, idle};
    emscripten_set_main_loop_arg(frameLoopTurn, frame, 0, 1);
    return exitCode_;  // not reached: the browser's event loop takes over
}

void MessageLoop::dispatchPending(WindowHandler& handler) { web::browserEvents().dispatchQueued(handler); }

void MessageLoop::postClose() {
    web::browserEvents().post([](WindowHandler& handler) { handler.OnClose(); });
}

void MessageLoop::quit(int exitCode) {
    running_ = false;
    exitCode_ = exitCode;
    web::browserEvents().attach(nullptr);
    emscripten_cancel_main_loop();
    // A page cannot close itself; it says that the program has ended.
    page::setState("ended");
}

}  // namespace platform
