#include "platform/sdl_video.h"
#include "platform/web/saved_file_store.h"

namespace platform {

// The page's canvas is always there: nothing to start or stop. The program's first call into
// the platform, before it reads a file: what the last visit saved comes back now.
VideoSession::VideoSession() : ok_(true) { web::restoreKeptFiles(); }
VideoSession::~VideoSession() = default;

}  // namespace platform
