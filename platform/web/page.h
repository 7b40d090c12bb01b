#pragma once
// What the page around the canvas shows of the program (web/index.html): its state, as the
// data-state attribute of <html> that tests and the page's own style read, and a line of
// status text while the program loads. Only in the browser build.

#include <string>

namespace platform::page {

// "loading", "drawn" (set after the first frame shown), "ended", "no-webgl2", ...
void setState(const char* state);
// The loading line ("Reading the level ..."); empty hides it.
void setStatus(const std::string& text);
// A message over the page with an OK button that hides it; it does not wait.
void showMessage(const std::string& caption, const std::string& text);

}  // namespace platform::page
