#include "platform/message_box.h"
#include "platform/web/page.h"

namespace platform {

// Over the page, without waiting: a page cannot stop for a box.
bool showMessageBox(GlWindow*, const std::string& caption, const std::string& text) {
    page::showMessage(caption, text);
    return true;
}

}  // namespace platform
