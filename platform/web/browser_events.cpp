#include "platform/web/browser_events.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "platform/virtual_keys.h"
#include "platform/web/dom_keys.h"
#include "platform/web/page.h"

namespace platform::web {

namespace {

const char* const WindowTarget = EMSCRIPTEN_EVENT_TARGET_WINDOW;
const char* const DocumentTarget = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;

unsigned mouseFlags(int buttons, bool shift, bool control) {
    unsigned flags = 0;
    if (buttons & 1) flags |= MouseFlagLeftButton;
    if (buttons & 2) flags |= MouseFlagRightButton;
    if (buttons & 4) flags |= MouseFlagMiddleButton;
    if (shift) flags |= MouseFlagShift;
    if (control) flags |= MouseFlagControl;
    return flags;
}

EM_BOOL keyCallback(int type, const EmscriptenKeyboardEvent* e, void*) {
    return browserEvents().onKey(type == EMSCRIPTEN_EVENT_KEYDOWN, e->key, e->code, e->repeat, e->altKey, e->ctrlKey,
                                 e->metaKey);
}

EM_BOOL mouseCallback(int type, const EmscriptenMouseEvent* e, void*) {
    BrowserEvents& events = browserEvents();
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE)
        return events.onMouseMove(e->buttons, e->targetX, e->targetY, e->movementX, e->movementY, e->shiftKey,
                                  e->ctrlKey);
    return events.onMouseButton(type == EMSCRIPTEN_EVENT_MOUSEDOWN, e->button, e->buttons, e->targetX, e->targetY,
                                e->movementX, e->movementY, e->shiftKey, e->ctrlKey);
}

EM_BOOL pointerLockCallback(int, const EmscriptenPointerlockChangeEvent* e, void*) {
    browserEvents().onPointerLockChange(e->isActive);
    return 0;
}

EM_BOOL fullscreenCallback(int, const EmscriptenFullscreenChangeEvent* e, void*) {
    browserEvents().onFullscreenChange(e->isFullscreen);
    return 0;
}

EM_BOOL visibilityCallback(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    browserEvents().onVisibilityChange(e->hidden);
    return 0;
}

EM_BOOL blurCallback(int, const EmscriptenFocusEvent*, void*) {
    browserEvents().onBlur();
    return 0;
}

EM_BOOL contextCallback(int type, const void*, void*) {
    if (type == EMSCRIPTEN_EVENT_WEBGLCONTEXTLOST)
        browserEvents().onContextLost();
    else
        browserEvents().onContextRestored();
    return 1;  // the default would refuse to give the context back
}

}  // namespace

BrowserEvents& browserEvents() {
    static BrowserEvents events;
    return events;
}

void BrowserEvents::install() {
    if (installed_) return;
    installed_ = true;
    // Keys on the window, so that they arrive wherever the page's focus is.
    emscripten_set_keydown_callback(WindowTarget, nullptr, 1, keyCallback);
    emscripten_set_keyup_callback(WindowTarget, nullptr, 1, keyCallback);
    emscripten_set_mousedown_callback(CanvasSelector, nullptr, 1, mouseCallback);
    emscripten_set_mouseup_callback(WindowTarget, nullptr, 1, mouseCallback);
    emscripten_set_mousemove_callback(WindowTarget, nullptr, 1, mouseCallback);
    emscripten_set_pointerlockchange_callback(DocumentTarget, nullptr, 1, pointerLockCallback);
    emscripten_set_fullscreenchange_callback(DocumentTarget, nullptr, 1, fullscreenCallback);
    emscripten_set_visibilitychange_callback(nullptr, 1, visibilityCallback);
    emscripten_set_blur_callback(WindowTarget, nullptr, 1, blurCallback);
    emscripten_set_webglcontextlost_callback(CanvasSelector, nullptr, 1, contextCallback);
    emscripten_set_webglcontextrestored_callback(CanvasSelector, nullptr, 1, contextCallback);
    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && visibility.hidden)
        onVisibilityChange(true);
}

void BrowserEvents::deliver(Call call) {
    if (handler_)
        call(*handler_);
    else
        queue_.push_back(std::move(call));
}

void BrowserEvents::dispatchQueued(WindowHandler& handler) {
    // A call may post more; those wait for the next round, as a desktop queue's would not
    // be emptied by a handler that keeps posting.
    for (size_t n = queue_.size(); n > 0 && !queue_.empty(); --n) {
        Call call = std::move(queue_.front());
        queue_.pop_front();
        call(handler);
    }
}

void BrowserEvents::setCursorHidden(bool hidden) {
    cursorHidden_ = hidden;
    // Unconditionally: a request still waiting for a click is dropped too, and the lock may
    // have come before the browser said so.
    if (hidden)
        requestPointerLockIfWanted();
    else
        emscripten_exit_pointerlock();
}

void BrowserEvents::requestPointerLockIfWanted() {
    // Deferred by the browser's rules to the next click or key when asked for outside one.
    if (cursorHidden_ && !pointerLocked_) emscripten_request_pointerlock(CanvasSelector, 1);
}

void BrowserEvents::warpPointer(int x, int y) {
    pointerX_ = x;
    pointerY_ = y;
}

void BrowserEvents::setFullscreenWanted(bool wanted) {
    fullscreenWanted_ = wanted;
    if (wanted)
        emscripten_request_fullscreen(CanvasSelector, 1);
    else
        emscripten_exit_fullscreen();
}

double BrowserEvents::hiddenMilliseconds() const {
    return hiddenTotal_ + (pageHidden_ ? emscripten_get_now() - hiddenSince_ : 0.0);
}

bool BrowserEvents::onKey(bool down, const char* key, const char* code, bool repeat, bool alt, bool control,
                          bool meta) {
    const unsigned virtualKey = virtualKeyFromDom(key, code);
    if (!virtualKey) return false;
    if (down) requestPointerLockIfWanted();
    // A page cannot quit: Escape only leaves mouse look. In full screen the browser itself
    // takes it to leave full screen, which the program hears as a lost focus.
    if (virtualKey == vk::Escape && down && (!cursorHidden_ || fullscreen_)) return true;
    unsigned flags = 0;
    if (alt) flags |= KeyFlagAltDown;
    if (repeat) flags |= KeyFlagRepeat;
    const bool systemKey = alt || virtualKey == vk::Menu || virtualKey == vk::F10;
    deliver([=](WindowHandler& handler) {
        if (!down)
            handler.OnKeyUp(virtualKey, 1, flags | KeyFlagRepeat);
        else if (systemKey)
            handler.OnSysKeyDown(virtualKey, 1, flags);
        else
            handler.OnKeyDown(virtualKey, 1, flags);
    });
    return pageKeepsKey(virtualKey, control || meta);
}

Point BrowserEvents::pointerAt(double x, double y, double moveX, double moveY) {
    if (pointerLocked_) {
        pointerX_ += moveX;
        pointerY_ += moveY;
    } else {
        pointerX_ = x;
        pointerY_ = y;
    }
    return {int(pointerX_), int(pointerY_)};
}

bool BrowserEvents::onMouseButton(bool down, int button, int buttons, double x, double y, double moveX,
                                  double moveY, bool shift, bool control) {
    if (down) requestPointerLockIfWanted();
    const Point point = pointerAt(x, y, moveX, moveY);
    if (button != 0) return false;
    // Presses come from the canvas alone, releases from anywhere: a click on the page's own
    // controls (the message's OK) is not the program's.
    if (!down && !leftPressedOnCanvas_) return false;
    leftPressedOnCanvas_ = down;
    const unsigned flags = mouseFlags(buttons, shift, control);
    deliver([=](WindowHandler& handler) {
        if (down)
            handler.OnLButtonDown(flags, point);
        else
            handler.OnLButtonUp(flags, point);
    });
    return down;  // no text selection or drag of the canvas
}

bool BrowserEvents::onMouseMove(int buttons, double x, double y, double moveX, double moveY, bool shift,
                                bool control) {
    const Point point = pointerAt(x, y, moveX, moveY);
    // While mouse look waits for the browser's lock, the pointer's place says nothing.
    if (cursorHidden_ && !pointerLocked_) return false;
    const unsigned flags = mouseFlags(buttons, shift, control);
    deliver([=](WindowHandler& handler) { handler.OnMouseMove(flags, point); });
    return false;
}

void BrowserEvents::onPointerLockChange(bool locked) {
    pointerLocked_ = locked;
    if (locked && !cursorHidden_) {
        emscripten_exit_pointerlock();  // mouse look ended before the browser granted it
        return;
    }
    // The browser let go of the pointer (Escape, another window): to the program that is the
    // Escape that leaves mouse look. The change is read when the event comes, so a lock
    // gained and lost at once is seen only as lost.
    if (!locked && cursorHidden_ && !fullscreen_) {
        deliver([](WindowHandler& handler) {
            handler.OnKeyDown(vk::Escape, 1, 0);
            handler.OnKeyUp(vk::Escape, 1, KeyFlagRepeat);
        });
    }
}

void BrowserEvents::onFullscreenChange(bool fullscreen) {
    fullscreen_ = fullscreen;
    // Not in full screen while the program wants it: the browser left it (Escape), or never
    // entered it, which the event may not tell apart.
    if (!fullscreen && fullscreenWanted_) {
        fullscreenWanted_ = false;
        deliver([](WindowHandler& handler) { handler.OnKillFocus(); });
    }
}

void BrowserEvents::onVisibilityChange(bool hidden) {
    if (hidden == pageHidden_) return;
    const double now = emscripten_get_now();
    if (hidden) {
        hiddenSince_ = now;
        deliver([](WindowHandler& handler) { handler.OnKillFocus(); });
    } else {
        hiddenTotal_ += now - hiddenSince_;
    }
    pageHidden_ = hidden;
}

void BrowserEvents::onBlur() {
    deliver([](WindowHandler& handler) { handler.OnKillFocus(); });
}

void BrowserEvents::onContextLost() {
    contextLost_ = true;
    page::setState("context-lost");
    page::showMessage("WebGL context lost",
                      "The browser took the page's WebGL context away. The page starts again as soon as it "
                      "gives it back.");
}

void BrowserEvents::onContextRestored() {
    // Every texture, buffer and program went with the old context: a fresh start rebuilds them.
    page::setState("context-restored");
    emscripten_run_script("location.reload()");
}

}  // namespace platform::web
