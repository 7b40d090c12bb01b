#include <emscripten/emscripten.h>

#include "platform/clock.h"
#include "platform/web/browser_events.h"

namespace platform {

// The page's clock stands still while the page is hidden, so that nothing jumps on return.
int64_t performanceCounter() {
    return int64_t((emscripten_get_now() - web::browserEvents().hiddenMilliseconds()) * 1e6);
}

int64_t performanceFrequency() { return 1000000000; }

int64_t timeStampCounter() { return performanceCounter(); }

}  // namespace platform
