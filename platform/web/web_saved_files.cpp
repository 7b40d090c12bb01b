/*
 * Keeps, restores and hands over saved files by passing their paths to platform.js.
 */
#include "platform/saved_files.h"
#include "platform/web/saved_file_store.h"

extern "C" {
// platform/web/platform.js
int ppl_files_keep(const char* path);
void ppl_files_restore();
void ppl_files_hand_over(const char* path);
}

namespace platform {

// A non-zero answer from the script means the file is kept; why is written only when the answer is
// zero.
bool keepSavedFile(const std::string& path, std::string& why) {
    if (ppl_files_keep(path.c_str())) return true;
    why = "the browser's storage for the page is full or turned off, so it is kept for this visit only";
    return false;
}

void handSavedFileToUser(const std::string& path) { ppl_files_hand_over(path.c_str()); }

namespace web {

void restoreKeptFiles() { ppl_files_restore(); }

}  // namespace web

}  // namespace platform
