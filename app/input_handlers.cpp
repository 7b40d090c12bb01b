// Keyboard and mouse: the key table the frame polls, one-shot commands, mouse look,
// dragging the borderless window and the full-screen toggle.

#include <cstdio>
#include <string>

#include "app/brightness.h"
#include "app/main_frame.h"
#include "app/scene.h"
#include "app/scene_frame.h"
#include "platform/saved_files.h"
#include "platform/virtual_keys.h"

namespace {

std::string keyCount(int count) { return std::to_string(count) + (count == 1 ? " key" : " keys"); }

}  // namespace

void MainFrame::OnKeyDown(unsigned key, unsigned, unsigned flags) {
    view.keyState[key & 0xFF] = 1;
    // Nothing to command yet; Escape stops the load and quits, in full screen or not.
    if (loading_) {
        if (key == vk::Escape) loadStopped_ = true;
        return;
    }
    // The path belongs to the scene, which is missing only while a failed start closes.
    CameraPath* path = scene_ ? &scene_->cameraPath : nullptr;
    switch (key) {
        case vk::Escape:
            if (settings.fullscreen || !mouseLook) {
                platform::MessageLoop::postClose();
            } else {
                cursor_.show(true);
                mouseLook = false;
            }
            break;
        case vk::Space:
            settings.showFps = !settings.showFps;
            break;
        case vk::Insert:
            if (path) {
                const CameraPose& c = view.camera;
                // Said once a press, not at every repeat of a held key.
                if (path->addKey(c.position.x, c.position.y, c.position.z, c.pitch, c.yaw, c.roll) < 0 &&
                    !(flags & platform::KeyFlagRepeat))
                    say("camera path full: " + std::to_string(MaxCameraPathKeys) +
                        " keys, the most path.pth can hold; Insert adds no more");
            }
            break;
        case 'C':
            if (path) path->clear();
            break;
        case 'D':
            if (settings.demoMode) {
                settings.demoMode = false;
            } else if (path && path->count() > 0) {
                settings.demoMode = true;
                view.pathTime = 0;
            }
            break;
        case 'I':
            settings.showInfo = !settings.showInfo;
            break;
        case 'L':
            settings.showLights = !settings.showLights;
            break;
        case 'M':
            settings.invertMouse = !settings.invertMouse;
            break;
        case 'O':
            if (path) loadCameraPath(*path);
            break;
        case 'P':
            // L is the light sprites': P for the lighting path, live, among those the driver can do.
            if (scene_ && scene_->switchLightingPath("chosen with P")) {
                std::fprintf(stderr, "ppldemo: lighting path %s (chosen with P)\n",
                             lightingPathName(scene_->lightingPath()));
                sayWhereShadowsAreNotDrawn();
            }
            break;
        case 'H':
            if (scene_) cycleShadows();
            break;
        case 'S':
            if (path) saveCameraPath(*path);
            break;
        case vk::F12:
            screenshotRequested = true;  // the next frame, as it is presented
            break;
        case vk::OemMinus:
        case vk::Subtract:
            changeBrightness(-1);
            break;
        case vk::OemPlus:
        case vk::Add:
            changeBrightness(+1);
            break;
        default:
            break;
    }
}

void MainFrame::OnKeyUp(unsigned key, unsigned, unsigned) {
    view.keyState[key & 0xFF] = 0;
    view.keysAtRest[key & 0xFF] = 0;  // pressed again, it moves the camera again
}

// Live only, as the brightness: demo.ini stays as it is.
void MainFrame::cycleShadows() {
    settings.shadows = nextShadowMode(shadowModeOf(settings.shadows));
    shadowsAskedByHand_ = true;
    scene_->setShadows(*settings.shadows);
    say("shadows " + describeShadows(scene_->shadows()));
}

// Live only: the setting in demo.ini stays as it is.
void MainFrame::changeBrightness(int steps) {
    settings.brightness = steppedBrightness(settings.brightness, steps);
    char text[32];
    std::snprintf(text, sizeof text, "Brightness %.1f", double(settings.brightness));
    if (frame_) frame_->showMessage(text);
}

void MainFrame::loadCameraPath(CameraPath& path) {
    const std::string file = scene_->pathFile();
    const int held = path.count();
    std::string note;
    if (!path.load(file.c_str(), &note)) {
        say("camera path not loaded: " + note + "; the " + std::to_string(held) + " keys held are kept");
        return;
    }
    // A note of keys left out says how many were loaded.
    say(!note.empty() ? note : "camera path loaded: " + keyCount(path.count()) + " from " + file);
}

void MainFrame::saveCameraPath(const CameraPath& path) {
    const std::string file = scene_->pathFile();
    std::string error;
    if (!path.save(file.c_str(), &error)) {
        say("camera path not saved: " + error);
        return;
    }
    std::string why;
    if (!platform::keepSavedFile(file, why)) {
        say("camera path saved: " + keyCount(path.count()) + " to " + file + ", but " + why);
        return;
    }
    say("camera path saved: " + keyCount(path.count()) + " to " + file);
}

void MainFrame::OnSysKeyDown(unsigned key, unsigned, unsigned flags) {
    // Alt held and not an auto-repeat: held Alt+Enter toggles once. Other system keys
    // (Alt+F4, F10) are swallowed.
    if ((flags & (platform::KeyFlagAltDown | platform::KeyFlagRepeat)) == platform::KeyFlagAltDown &&
        key == vk::Return)
        toggleFullscreen();
}

void MainFrame::toggleFullscreen() {
    if (settings.fullscreen) {
        returnToWindow();  // mouse look and the cursor stay as they are
        return;
    }
    changeDisplayMode(settings.width, settings.height, settings.bitsPerPixel, settings.refreshRate);
    centreOnFullScreenWindow();
    // Hide only a visible cursor: the cursor's count must stay balanced, or it would stay
    // hidden after leaving mouse look.
    if (!mouseLook) cursor_.show(false);
    mouseLook = true;
    settings.fullscreen = true;
}

void MainFrame::OnLButtonDown(unsigned, platform::Point point) {
    dragged = false;
    dragStartX = point.x;
    dragStartY = point.y;
    leftButtonDown = true;
}

void MainFrame::OnLButtonUp(unsigned, platform::Point) {
    if (!mouseLook && !dragged) {
        mouseLook = true;
        cursor_.show(false);
    }
    leftButtonDown = false;
}

void MainFrame::OnMouseMove(unsigned, platform::Point point) {
    if (mouseLook) {
        if (loading_) return;  // the camera gets its pose once the scene is there
        int x = point.x, y = point.y;
        window_->clientToScreen(x, y);
        const float sign = settings.invertMouse ? -1.0f : 1.0f;
        view.camera.pitch += sign * float(y - centreY) * settings.mouseSensitivity;
        view.camera.yaw += float(x - centreX) * settings.mouseSensitivity;
        recentreNext = !recentreNext;
        if (recentreNext) platform::Cursor::warpTo(centreX, centreY);
    } else if (leftButtonDown) {
        const int32_t dx = point.x - dragStartX, dy = point.y - dragStartY;
        windowRect.left += dx;
        windowRect.right += dx;
        windowRect.top += dy;
        windowRect.bottom += dy;
        centreOnWindowRect();
        moveWindowTo(windowRect);
        dragged = true;
    }
}

void MainFrame::OnKillFocus() {
    // Releases that happen elsewhere never arrive: nothing may stay held.
    view.keyState.fill(0);
    view.keysAtRest.fill(0);
    if (!settings.fullscreen) return;
    returnToWindow();
    if (mouseLook) cursor_.show(true);
    mouseLook = false;
}

void MainFrame::returnToWindow() {
    display_.restoreDesktop();
    centreOnWindowRect();
    moveWindowTo(windowRect);
    settings.fullscreen = false;
}

void MainFrame::centreOnFullScreenWindow() {
    // The mode's size, which need not be the one asked for.
    centreX = window_->clientWidth() / 2;
    centreY = window_->clientHeight() / 2;
}

void MainFrame::centreOnWindowRect() {
    centreX = (windowRect.left + windowRect.right) / 2;
    centreY = (windowRect.top + windowRect.bottom) / 2;
}

void MainFrame::moveWindowTo(const WindowRect& rect) {
    window_->move(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}
