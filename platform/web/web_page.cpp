/*
 * Passes state words, status text and messages from the program to platform.js, lending each
 * string's characters as a C string for the length of the call.
 */
#include "platform/web/page.h"

extern "C" {
// platform/web/platform.js
void ppl_page_set_state(const char* state);
void ppl_page_set_status(const char* text);
void ppl_page_show_message(const char* caption, const char* text);
}

namespace platform::page {

void setState(const char* state) { ppl_page_set_state(state); }
void setStatus(const std::string& text) { ppl_page_set_status(text.c_str()); }
void showMessage(const std::string& caption, const std::string& text) {
    ppl_page_show_message(caption.c_str(), text.c_str());
}

}  // namespace platform::page
