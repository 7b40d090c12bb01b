#include "platform/load_status.h"

namespace platform {

// Nothing beside a desktop window shows it: the load's own lines and bar say it there.
void showLoadingStep(const std::string&) {}

}  // namespace platform
