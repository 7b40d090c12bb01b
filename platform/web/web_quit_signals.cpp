#include <cstdlib>

#include "platform/quit_signals.h"

// A page gets no signals: closing its tab ends it without a word to the program.
namespace platform {

void catchQuitSignals() {}
int quitSignal() { return 0; }
const char* quitSignalName(int) { return "a signal"; }
[[noreturn]] void endByQuitSignal(int) { std::abort(); }

}  // namespace platform
