#pragma once
// Files the program saves for the user (the camera path, screenshots), where a platform's
// files do not outlast the run (a page's are in memory): kept where the next run finds them,
// or handed to the user. On the desktop the files are the user's already, and both do nothing.

#include <string>

namespace platform {

// Keeps the file just saved at path for the next run (a page's browser storage); false with
// why set when it cannot (the storage full or turned off), the file still there for this run.
bool keepSavedFile(const std::string& path, std::string& why);
// Gives the user the file just saved at path (a page's download).
void handSavedFileToUser(const std::string& path);

}  // namespace platform
