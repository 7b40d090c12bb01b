#include "platform/saved_files.h"

namespace platform {

// The desktop's files are on its disk, where the user finds them.
bool keepSavedFile(const std::string&, std::string&) { return true; }
void handSavedFileToUser(const std::string&) {}

}  // namespace platform
