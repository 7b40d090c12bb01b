#pragma once
// A few threads kept for the length of one tree build, so that scoring a large node's
// candidates in parallel costs a wake-up rather than thread creation.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BspWorkerPool {
public:
    // threads counts the caller: a pool of 1 runs everything on the calling thread.
    explicit BspWorkerPool(unsigned threads);
    ~BspWorkerPool();
    BspWorkerPool(const BspWorkerPool&) = delete;
    BspWorkerPool& operator=(const BspWorkerPool&) = delete;

    unsigned size() const { return unsigned(workers_.size()) + 1; }
    // Runs task on every worker and on the calling thread; returns when all have finished it.
    // The task shares out its work itself (for example through an atomic counter).
    void run(const std::function<void()>& task);

private:
    void serve();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void()>* task_ = nullptr;
    uint64_t generation_ = 0;
    unsigned busy_ = 0;
    bool stopping_ = false;
};
