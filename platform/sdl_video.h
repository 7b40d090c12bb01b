#pragma once
// Keeps SDL's video subsystem up while anything of ours needs it.

namespace platform {

class VideoSession {
public:
    VideoSession();
    ~VideoSession();
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

}  // namespace platform
