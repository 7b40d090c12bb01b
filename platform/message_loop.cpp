#include "platform/message_loop.h"

#include <SDL.h>

#include "platform/quit_signals.h"
#include "platform/virtual_keys.h"

namespace platform {

namespace {

// SDL user event code of a posted close message.
constexpr Sint32 CloseMessageCode = 0x434C;

// Registered with SDL at the first call and kept, so postClose and dispatch compare the same
// number.
Uint32 closeEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

unsigned mouseFlags(Uint32 buttons) {
    unsigned flags = 0;
    if (buttons & SDL_BUTTON_LMASK) flags |= MouseFlagLeftButton;
    if (buttons & SDL_BUTTON_RMASK) flags |= MouseFlagRightButton;
    if (buttons & SDL_BUTTON_MMASK) flags |= MouseFlagMiddleButton;
    // Mouse events carry no modifier keys, so Shift and Control are read from SDL's keyboard state
    // at dispatch.
    const SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) flags |= MouseFlagShift;
    if (mod & KMOD_CTRL) flags |= MouseFlagControl;
    return flags;
}

// Keys that the window system treats as system keys: anything with Alt held, Alt, F10.
bool isSystemKey(const SDL_KeyboardEvent& key) {
    return (key.keysym.mod & KMOD_ALT) || key.keysym.sym == SDLK_LALT || key.keysym.sym == SDLK_RALT ||
           key.keysym.sym == SDLK_F10;
}

void dispatchKey(WindowHandler& handler, const SDL_KeyboardEvent& key) {
    const unsigned code = virtualKeyFromSdl(key.keysym.sym);
    // A key without a virtual code is dropped here, its release as well as its press.
    if (!code) return;
    unsigned flags = 0;
    if (key.keysym.mod & KMOD_ALT) flags |= KeyFlagAltDown;
    // Holding F10 thus gives repeated OnSysKeyDown calls, the later ones with KeyFlagRepeat.
    if (key.repeat) flags |= KeyFlagRepeat;
    if (key.type == SDL_KEYDOWN) {
        if (isSystemKey(key))
            handler.OnSysKeyDown(code, 1, flags);
        else
            handler.OnKeyDown(code, 1, flags);
    } else {
        // Every release reaches OnKeyUp, Alt held or not: a key let go while Alt is down
        // must not stay held. A key-up's "already down" bit is always set.
        handler.OnKeyUp(code, 1, flags | KeyFlagRepeat);
    }
}

void dispatch(WindowHandler& handler, const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            dispatchKey(handler, event.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            if (event.type == SDL_MOUSEBUTTONDOWN)
                handler.OnLButtonDown(mouseFlags(SDL_GetMouseState(nullptr, nullptr)), {event.button.x, event.button.y});
            else
                handler.OnLButtonUp(mouseFlags(SDL_GetMouseState(nullptr, nullptr)), {event.button.x, event.button.y});
            break;
        case SDL_MOUSEMOTION:
            handler.OnMouseMove(mouseFlags(event.motion.state), {event.motion.x, event.motion.y});
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) handler.OnKillFocus();
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) handler.OnClose();
            break;
        case SDL_QUIT:  // the last window closed (or SIGINT and SIGTERM, left to SDL): close in order
            handler.OnClose();
            break;
        default:
            if (event.type == closeEventType() && event.user.code == CloseMessageCode) handler.OnClose();
            break;
    }
}

}  // namespace

int MessageLoop::run(WindowHandler& handler, const std::function<void()>& idle) {
    running_ = true;
    bool closeAsked = false;
    SDL_Event event;
    while (running_) {
        while (running_ && SDL_PollEvent(&event)) dispatch(handler, event);
        // Between events, never inside the handling of one: a save that a key started has
        // finished by now.
        if (running_ && !closeAsked && quitSignal()) {
            closeAsked = true;
            handler.OnClose();
        }
        if (running_) idle();
    }
    return exitCode_;
}

void MessageLoop::dispatchPending(WindowHandler& handler) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) dispatch(handler, event);
    if (quitSignal()) handler.OnClose();
}

void MessageLoop::postClose() {
    SDL_Event event{};
    event.type = closeEventType();
    event.user.code = CloseMessageCode;
    // SDL copies the event into its queue, so a local variable will do.
    SDL_PushEvent(&event);
}

void MessageLoop::quit(int exitCode) {
    running_ = false;
    exitCode_ = exitCode;
}

}  // namespace platform
