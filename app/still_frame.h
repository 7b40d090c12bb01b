#pragma once
// ppldemo --still: one frame of the scene as ppltool capture draws it (the same key, time,
// size and lighting path give the same picture on the same driver), shown in the window
// until Escape or a close. A picture to link to, or to compare with a capture.

#include <memory>
#include <string>

#include "app/main_frame.h"
#include "app/tool_scene.h"
#include "platform/message_loop.h"
#include "platform/window_handler.h"

class StillFrame : public platform::WindowHandler {
public:
    // Opens the window at the still's size and loads the scene; created() says whether it
    // could, creationError() why not.
    StillFrame(platform::MessageLoop& loop, const DemoOptions& options);
    ~StillFrame() override;
    bool created() const { return tool_ != nullptr; }
    const std::string& creationError() const { return creationError_; }

    // The frame again, from the lights as loaded: the same picture every time.
    void renderFrame();

    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnKeyUp(unsigned, unsigned, unsigned) override {}
    void OnSysKeyDown(unsigned, unsigned, unsigned) override {}
    void OnLButtonDown(unsigned, platform::Point) override {}
    void OnLButtonUp(unsigned, platform::Point) override {}
    void OnMouseMove(unsigned, platform::Point) override {}
    void OnKillFocus() override {}
    void OnClose() override;

private:
    platform::MessageLoop& loop_;
    StillRequest request_;
    std::unique_ptr<ToolScene> tool_;
    ViewState view_;  // as the first frame starts
    std::string creationError_;
};
