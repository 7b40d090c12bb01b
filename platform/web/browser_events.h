#pragma once
// The browser's input for the program: the page's event callbacks turn DOM events into the
// window handler's calls. User input is handed over at once, inside the browser's own event
// (pointer lock and full screen can only be asked for there); posted messages wait for the
// next frame, as they wait in a desktop queue. One per page, as the page has one canvas.

#include <deque>
#include <functional>

#include "platform/window_handler.h"

namespace platform::web {

inline constexpr const char* CanvasSelector = "#canvas";

class BrowserEvents {
public:
    using Call = std::function<void(WindowHandler&)>;

    // Registers the page's callbacks; once, with the first window.
    void install();
    // The handler that gets input from now on (nullptr: queued until dispatched).
    void attach(WindowHandler* handler) { handler_ = handler; }
    WindowHandler* attached() const { return handler_; }
    // Input: to the attached handler now, or queued.
    void deliver(Call call);
    // Posted: always queued.
    void post(Call call) { queue_.push_back(std::move(call)); }
    // Hands every queued call to handler, in order.
    void dispatchQueued(WindowHandler& handler);

    // Mouse look: the cursor hidden means the pointer locked (when the browser grants it).
    void setCursorHidden(bool hidden);
    bool cursorHidden() const { return cursorHidden_; }
    // Where the program put the cursor (window coordinates): under pointer lock the pointer
    // moves on from there by the browser's movement deltas.
    void warpPointer(int x, int y);
    // Full screen wanted by the display switcher.
    void setFullscreenWanted(bool wanted);

    bool pageHidden() const { return pageHidden_; }
    bool contextLost() const { return contextLost_; }
    // Milliseconds the page has spent hidden so far, for a clock that stops while it is.
    double hiddenMilliseconds() const;

    // Called by the page's callbacks.
    bool onKey(bool down, const char* key, const char* code, bool repeat, bool alt, bool control, bool meta);
    bool onMouseButton(bool down, int button, int buttons, double x, double y, double moveX, double moveY,
                       bool shift, bool control);
    bool onMouseMove(int buttons, double x, double y, double moveX, double moveY, bool shift, bool control);
    void onPointerLockChange(bool locked);
    void onFullscreenChange(bool fullscreen);
    void onVisibilityChange(bool hidden);
    void onBlur();
    void onContextLost();
    void onContextRestored();

private:
    void requestPointerLockIfWanted();
    Point pointerAt(double x, double y, double moveX, double moveY);

    WindowHandler* handler_ = nullptr;
    std::deque<Call> queue_;
    bool installed_ = false;
    bool cursorHidden_ = false, pointerLocked_ = false;
    bool leftPressedOnCanvas_ = false;
    double pointerX_ = 0, pointerY_ = 0;
    bool fullscreenWanted_ = false, fullscreen_ = false;
    bool pageHidden_ = false, contextLost_ = false;
    double hiddenSince_ = 0, hiddenTotal_ = 0;
};

BrowserEvents& browserEvents();

}  // namespace platform::web
