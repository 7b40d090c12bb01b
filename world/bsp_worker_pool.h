#pragma once
// A few threads kept for the length of one tree build, so that scoring a large node's
// candidates in parallel costs a wake-up rather than thread creation.
//
// The threads start when first asked for. One that cannot start (no address space left for its
// stack, a limit on processes) leaves the pool smaller, down to none: the work then runs on
// fewer threads, or on the caller's, never fails for it.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BspWorkerPool {
public:
    explicit BspWorkerPool(unsigned workers) : wanted_(workers) {}
    ~BspWorkerPool();
    BspWorkerPool(const BspWorkerPool&) = delete;
    BspWorkerPool& operator=(const BspWorkerPool&) = delete;

    // The threads that could be started (starting them the first time).
    unsigned workers();
    // Runs task on every worker and on the calling thread; returns when all have finished it.
    // The task shares out its work itself (for example through an atomic counter). An exception
    // from the task on any thread is thrown here once all have finished.
    void run(const std::function<void()>& task);
    // The workers alone, for a caller that does something else meanwhile: start hands task to
    // them (there must be some), finish waits for them and throws what the task threw.
    void start(const std::function<void()>& task);
    void finish();

private:
    void serve();

    unsigned wanted_;
    bool started_ = false;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void()>* task_ = nullptr;
    uint64_t generation_ = 0;
    unsigned busy_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;  // the first a task threw in this run
};
