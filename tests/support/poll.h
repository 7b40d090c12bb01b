#pragma once
// Waiting in tests for what another process or thread does: poll for the condition with a
// deadline generous enough for a machine busy with other work, never a fixed sleep.

#include <chrono>
#include <thread>

namespace polling {

using namespace std::chrono_literals;

// How long a test waits for what takes a moment on a quiet machine.
inline constexpr std::chrono::milliseconds Patience = 60s;

// Asks done() until it says true or the deadline has passed, pausing `interval` between
// questions; its last answer.
template <class Condition>
bool pollUntil(Condition&& done, std::chrono::milliseconds deadline = Patience,
               std::chrono::milliseconds interval = 20ms) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(interval);
    }
}

}  // namespace polling
