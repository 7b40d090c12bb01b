#pragma once
// The browser's keys as the program's virtual keys (platform/virtual_keys.h), and which of
// them the page keeps from the browser. Plain C++: the table is tested without a browser.

namespace platform {

// Virtual-key code for a DOM keyboard event's key and code strings, or 0 for a key the
// program has no code for. Letters follow the layout (key), as the desktop's key codes do;
// every other key its place on the keyboard (code). The browser keeps F12 for its tools, so
// F9 stands in for it.
unsigned virtualKeyFromDom(const char* key, const char* code);

// Whether the page takes the key from the browser (no scrolling by arrows, Space, - or =):
// every key the program has a code for, but shortcuts held with Control or Meta on letters
// and digits stay the browser's (reload, new tab).
bool pageKeepsKey(unsigned virtualKey, bool controlOrMetaHeld);

}  // namespace platform
