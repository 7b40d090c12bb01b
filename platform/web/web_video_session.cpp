#include "platform/sdl_video.h"

namespace platform {

// The page's canvas is always there: nothing to start or stop.
VideoSession::VideoSession() : ok_(true) {}
VideoSession::~VideoSession() = default;

}  // namespace platform
