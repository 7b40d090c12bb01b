#pragma once
// A modal message box with an OK button; returns when the user dismissed it.

#include <string>

namespace platform {

class GlWindow;

// Shown on the screen owner is on (owner may be null: the first display). Returns false
// when no box could be shown at all (no display).
bool showMessageBox(GlWindow* owner, const std::string& caption, const std::string& text);

}  // namespace platform
