#pragma once
// What a program is loading, for surroundings that show it beside the window (a page's status
// line while its canvas has nothing to show yet). A desktop window shows its own load bar.

#include <string>

namespace platform {

// The step under way ("reading the level"); empty once the load is over, so that the next
// frame shown is the program's first.
void showLoadingStep(const std::string& step);

}  // namespace platform
