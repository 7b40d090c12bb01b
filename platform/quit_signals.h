#pragma once
// The signals that ask a program to stop: Ctrl+C (SIGINT), kill and timeout (SIGTERM), a
// closed terminal (SIGHUP) and Ctrl+\ (SIGQUIT). Caught, each is only noted, and the loops
// that look for it stop at their next step: a save under way completes (or removes its
// temporary file) and the program ends in order. Left to SDL, SIGINT and SIGTERM become a
// quit event that only an event loop reads, and the other two end the process at once.

namespace platform {

// Catches the four for the whole process, before SDL starts (which then leaves them alone).
// A signal that is ignored stays ignored, as nohup leaves SIGHUP.
void catchQuitSignals();

// The first of them caught, 0 while none has come.
int quitSignal();

// "SIGINT", for messages.
const char* quitSignalName(int signal);

// Ends the process by the signal's default action, as if it had never been caught, so that
// whoever started the program (a shell, timeout) sees how it ended. For after the program
// has stopped in order.
[[noreturn]] void endByQuitSignal(int signal);

}  // namespace platform
