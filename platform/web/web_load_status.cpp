#include <cctype>

#include "platform/load_status.h"
#include "platform/web/page.h"
#include "platform/web/web_window_impl.h"

namespace platform {

namespace {

bool loading = false;

}  // namespace

void showLoadingStep(const std::string& step) {
    loading = !step.empty();
    if (!loading) {
        // What the load drew (its bar) is not the first frame: counting starts again.
        web::restartSwapCount();
        return;
    }
    std::string line = step;
    line[0] = char(std::toupper(static_cast<unsigned char>(line[0])));
    page::setStatus(line);
}

namespace web {

bool loadUnderWay() { return loading; }

}  // namespace web

}  // namespace platform
