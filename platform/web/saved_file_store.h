#pragma once
// The files kept in the browser's storage (platform/saved_files.h) back in the page's file
// system, over the preloaded ones: before the program reads any.

namespace platform::web {

void restoreKeptFiles();

}  // namespace platform::web
